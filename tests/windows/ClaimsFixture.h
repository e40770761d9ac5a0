#pragma once

#include "ClaimRules.h"
#include "Claims.h"
#include "MainFormFixture.h"

#include <functional>
#include <QApplication>
#include <QTableWidget>
#include <QTimer>

// What the claims' window tests share: members who die, claims made through the data layer, and
// the modal windows driven while they wait for an answer.
namespace claimstest {

// A member of long standing: joined the association in 2010, Joined DFD in 1998, with her
// beneficiary on file.
inline int addMember(const TestRegister& reg, const QString& last, const QString& first,
                     const QString& company = QStringLiteral("Engine 2"))
{
    return reg.addMember(last, first,
                         {{QStringLiteral("Joined"), QStringLiteral("2010-01-01T00:00:00")},
                          {QStringLiteral("JoinKiv"), QStringLiteral("1998-03-01T00:00:00")},
                          {QStringLiteral("DOB"), QStringLiteral("1950-06-01T00:00:00")},
                          {QStringLiteral("Company"), company},
                          {QStringLiteral("Relation"), QStringLiteral("Wife")},
                          {QStringLiteral("KivLast"), last},
                          {QStringLiteral("KivFirst"), QStringLiteral("Mary")},
                          {QStringLiteral("KivAddress"), QStringLiteral("1 Main St")}});
}

inline Claims::Claim recordDeath(TDM& dm, int member, const QDate& died, const QDate& reported = {})
{
    Claims::Death death;
    death.died = died;
    death.reportedOn = reported.isValid() ? reported : died;
    return Claims::recordDeath(dm, member, death);
}

// Each row's cells joined with " | ".
inline QStringList gridLines(const QTableWidget& grid)
{
    QStringList lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column)
            cells << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}

// Runs the step on the modal window of that kind once it shows, while the test waits in the
// call that opened it; fails when none shows.
template <typename Window> void whenShown(const std::function<void(Window&)>& step)
{
    QTimer::singleShot(0, [step] {
        auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!modal)
            QFAIL("the window did not show");
        step(*modal);
    });
}

template <typename T = QWidget> T* in(const QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

inline void typeInto(const QWidget& window, const char* box, const QString& text)
{
    auto* edit = in<QLineEdit>(window, box);
    edit->clear();
    QTest::keyClicks(edit, text);
}

inline void clickIn(const QWidget& window, const char* name)
{
    QTest::mouseClick(in<QPushButton>(window, name), Qt::LeftButton);
}

} // namespace claimstest
