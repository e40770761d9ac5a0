#pragma once

#include "DateBox.h"
#include "ListLine.h"
#include "RadioGroup.h"
#include "uMainForm.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QTableView>

// The main window over a fresh register.
struct MainFormFixture : WindowFixture<TfrmMainForm>
{
    DateBox* date(const char* name) const { return get<DateBox>(name); }

    int rowOf(int memberId) const
    {
        for (int i = 0; i < list()->count(); ++i)
            if (listLineId(list()->item(i)->text()) == memberId)
                return i;
        qFatal("member %d is not listed", memberId);
    }

    void select(int memberId) const { list()->setCurrentRow(rowOf(memberId)); }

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
