/*
 * Sets up one UI test in a fixed order. The register is constructed first, then the scripted
 * dialogs are installed, and the constructor fixes the clock. open() writes the settings, creates
 * the data module, publishes it through the global DM and shows the main form. The lookup helpers
 * find widgets by object name and read the member list. Teardown destroys the form first, then
 * clears DM and releases the clock.
 */
#pragma once

#include "Clock.h"
#include "DateBox.h"
#include "RadioGroup.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"
#include "uDataModule.h"
#include "uLib.h"
#include "uMainForm.h"

#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// A register, its settings, the data module and the main window over them, with scripted dialogs
// and a fixed clock.
struct MainFormFixture
{
    TestRegister reg;
    // Members are initialised in declaration order, so the dialogs are installed after reg's
    // constructor has run.
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmMainForm> form;

    static QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 7), QTime(21, 5, 2)); }

    MainFormFixture() { Clock::setFixed(fixedNow()); }
    ~MainFormFixture()
    {
        // The form goes while DM still points at the data module. dm itself is destroyed after
        // this body, once DM has already been cleared.
        form.reset();
        DM = nullptr;
        Clock::release();
    }

    void open()
    {
        reg.writeSettings();
        dm = std::make_unique<TDM>();
        DM = dm.get();
        // The data module reads the settings that writeSettings has just put on disk.
        dm->OnCreate(GetRegistryValue);
        form = std::make_unique<TfrmMainForm>();
        form->show();
        // On failure QVERIFY records it and returns from open() early.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    template <typename T = QWidget> T* get(const char* name) const
    {
        T* widget = form->findChild<T*>(QLatin1String(name));
        // A missing object name ends the whole test run rather than handing back null.
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    DateBox* date(const char* name) const { return get<DateBox>(name); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QListWidget* list() const { return get<QListWidget>("LBMembers"); }

    QStringList lines() const
    {
        QStringList result;
        for (int i = 0; i < list()->count(); ++i)
            result << list()->item(i)->text();
        return result;
    }

    int rowOf(int memberId) const
    {
        for (int i = 0; i < list()->count(); ++i)
            if (TfrmMainForm::memberIdOf(list()->item(i)->text()) == memberId)
                return i;
        qFatal("member %d is not listed", memberId);
    }

    void select(int memberId) const { list()->setCurrentRow(rowOf(memberId)); }

    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Which record buttons are enabled, in the order Save, Cancel, Delete, Add, Add Document,
    // Remove Document.
    QList<bool> recordButtons() const
    {
        QList<bool> states;
        for (const char* name :
             {"BtnSave", "BtnCancel", "BtnDelete", "BtnAdd", "BtnAddDocument", "BtnRemoveDocument"})
            states << button(name)->isEnabled();
        return states;
    }
};
