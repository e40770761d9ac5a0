#pragma once

#include <QObject>

class QApplication;

// F1 in any window of the program opens the user's guide at that window's section. The guide
// window, which stays open beside the others, closes with this key's owner at the program's end.
class GuideKey : public QObject
{
public:
    explicit GuideKey(QApplication& app);
    ~GuideKey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QApplication& m_app;
};
