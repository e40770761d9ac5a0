#pragma once

#include <QPushButton>

// A picture button whose caption wraps onto a second line when it is wider than the button, as
// "Print Non Members" is beside its picture.
class WrappingButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
