/*
 * Paints a push button itself so that its caption can wrap. The style draws only the button frame,
 * and the icon and word-wrapped caption are then drawn side by side, centred together as one group
 * in the contents area.
 */
#include "WrappingButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int gap = 4;
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this, the style would draw a second, unwrapped caption and icon over the ones drawn
    // below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    // The picture and the caption stand together in the middle, as on a plain button.
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int pictureWidth = icon().isNull() ? 0 : iconSize().width() + gap;
    const QRect caption = fontMetrics().boundingRect(
        QRect(0, 0, area.width() - pictureWidth, area.height()), Qt::TextWordWrap, text());
    // With a contents width of 200, a 32-pixel icon plus the gap (36) and a caption 100 wide, left
    // = area.left() + (200 - 36 - 100) / 2 = area.left() + 32.
    const int left = area.left() + (area.width() - pictureWidth - caption.width()) / 2;
    const QRect picture(left, area.center().y() - iconSize().height() / 2 + 1, iconSize().width(),
                        iconSize().height());
    icon().paint(&painter, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawItemText(QRect(left + pictureWidth, area.top(), caption.width(), area.height()),
                         Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), text(),
                         QPalette::ButtonText);
}
