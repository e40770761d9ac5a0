/*
 * Test helper for one side-register window, built on the window fixture's list and box lookups: it
 * selects a listed row by its identifier, reads the seven boxes in a fixed order and types into
 * them.
 */
#pragma once

#include "ListLine.h"
#include "WindowFixture.h"

// One side-register window over a fresh register; its boxes in the order Last, First, Address,
// Town, State, Zip, Company.
template <typename Window> struct RegisterFixture : WindowFixture<Window>
{
    using WindowFixture<Window>::list;
    using WindowFixture<Window>::edit;

    // Scans the lines in order and selects the first one whose leading identifier equals id; an id
    // that is not listed aborts the whole run.
    void select(int id) const
    {
        for (int i = 0; i < list()->count(); ++i)
            if (listLineId(list()->item(i)->text()) == id) {
                list()->setCurrentRow(i);
                return;
            }
        qFatal("row %d is not listed", id);
    }

    QStringList boxes() const
    {
        QStringList texts;
        for (const char* name : {"sedtLastName", "sedtFirstName", "sedtAddress", "sEdtTown",
                                 "sedtState", "sedtZipCode", "sEdtCompany"})
            texts << edit(name)->text();
        return texts;
    }
    // Texts fill the boxes from the first one on; fewer than seven leave the later boxes as they
    // are, and more than seven must not be passed.
    void type(const QStringList& texts) const
    {
        const char* names[] = {"sedtLastName", "sedtFirstName", "sedtAddress", "sEdtTown",
                               "sedtState",    "sedtZipCode",   "sEdtCompany"};
        for (int i = 0; i < texts.size(); ++i) {
            edit(names[i])->clear();
            QTest::keyClicks(edit(names[i]), texts.at(i));
        }
    }
};
