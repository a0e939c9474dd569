#include "ui/controls/WrappingLabel.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

// The kept heights must follow every change that moves the text's lines: after each change the
// label answers as a plain wrapping label with the same text, font and margins does.
TEST(WrappingLabelTest, KeptHeightsFollowTheTextFontAndMargins)
{
    WrappingLabel label(QStringLiteral("Free space fell 12 GB since 9 Dec"));
    QLabel plain;
    plain.setWordWrap(true);
    const auto same = [&] {
        plain.setText(label.text());
        plain.setFont(label.font());
        plain.setContentsMargins(label.contentsMargins());
        plain.setIndent(label.indent());
        plain.setMargin(label.margin());
        for (const int width : {60, 120, 240, 480}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width));
        }
    };
    QFont large = label.font();
    large.setPointSizeF(large.pointSizeF() * 2);
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"as made", [] {}},
        {"longer text",
         [&] {
             label.setText(QStringLiteral("Free space fell 12 GB since 9 Dec: watched folders "
                                          "explain 9.1 GB, 2.9 GB is elsewhere."));
         }},
        {"larger font", [&] { label.setFont(large); }},
        {"wider margins", [&] { label.setContentsMargins(20, 4, 20, 4); }},
        {"an indent", [&] { label.setIndent(30); }},
        {"a margin", [&] { label.setMargin(10); }},
        {"short text", [&] { label.setText(QStringLiteral("Fell")); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        // Asked first, so that a stale height would be at hand.
        for (const int width : {60, 120, 240, 480})
            label.heightForWidth(width);
        change();
        same();
    }
}
