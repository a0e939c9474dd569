#include "ui/controls/WrappingLabel.h"

#include <algorithm>

namespace qm {

WrappingLabel::WrappingLabel(QWidget *parent)
    : WrappingLabel(QString(), parent)
{}

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const
{
    if (text() != m_text || font() != m_font || contentsMargins() != m_margins
        || indent() != m_indent || margin() != m_margin) {
        m_text = text();
        m_font = font();
        m_margins = contentsMargins();
        m_indent = indent();
        m_margin = margin();
        m_answers.fill(Answer{});
    }
    const auto known = std::find_if(m_answers.cbegin(), m_answers.cend(), [width](const Answer &a) {
        return a.width == width;
    });
    if (known != m_answers.cend())
        return known->height;
    const int height = QLabel::heightForWidth(width);
    m_answers[m_nextAnswer] = {width, height};
    m_nextAnswer = (m_nextAnswer + 1) % m_answers.size();
    return height;
}

} // namespace qm
