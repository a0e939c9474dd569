#pragma once

#include <QLabel>

#include <array>

namespace qm {

// A label whose text wraps onto as many lines as it needs. QLabel lays its text out again at
// every height-for-width question, and nested layouts ask each label dozens of times while the
// popover is built; this one keeps the answers for the last few widths until what they depend
// on changes.
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget *parent = nullptr);
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    struct Answer
    {
        int width = -1;
        int height = 0;
    };

    // What the heights depend on besides the width.
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
    mutable int m_indent = 0;
    mutable int m_margin = 0;
    mutable std::array<Answer, 4> m_answers;
    mutable std::size_t m_nextAnswer = 0;
};

} // namespace qm
