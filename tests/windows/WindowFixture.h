#pragma once

#include "Clock.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"
#include "uDataModule.h"
#include "uLib.h"

#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// A register, its settings and the data module, with scripted dialogs and a fixed clock, and one
// window over them, found by the objectNames of its controls.
template <typename Window> struct WindowFixture
{
    TestRegister reg;
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Window> window;

    static QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 7), QTime(21, 5, 2)); }

    WindowFixture() { Clock::setFixed(fixedNow()); }
    ~WindowFixture()
    {
        window.reset();
        DM = nullptr;
        Clock::release();
    }

    void startDataModule()
    {
        reg.writeSettings();
        dm = std::make_unique<TDM>();
        DM = dm.get();
        dm->OnCreate(GetRegistryValue);
    }

    // A fresh window shown as its opener shows it (the test drives it instead of a modal loop).
    void open()
    {
        if (!dm)
            startDataModule();
        window = std::make_unique<Window>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T = QWidget> T* get(const char* name) const
    {
        T* widget = window->template findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QListWidget* list() const { return get<QListWidget>("LBMembers"); }

    QStringList lines() const
    {
        QStringList result;
        for (int i = 0; i < list()->count(); ++i)
            result << list()->item(i)->text();
        return result;
    }

    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Types into the find box anew. A keyboard without the accented keys: those letters come as
    // composed input does.
    void find(const QString& text) const
    {
        QLineEdit* box = edit("sEdtFind");
        box->clear();
        for (const QChar c : text)
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                box->insert(c);
    }
};
