// Times the main window over a register of generated members: the list's fill, each re-sort,
// every keystroke of a few find texts, a member's save and the card marks, beside a floor that
// does the same work plainly (a connection with SQLite's own NOCASE, the same lines, a list box,
// the bare statements). Not a test: run it by hand,  bench_mainform 100000

#include "TestRegister.h"
#include "uDataModule.h"
#include "uMainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>

namespace {
// Builds count members with a generator seeded 42, so each run with the same count yields the same
// register. The last names mix accented and plain spellings of near-equal names, plus an optional
// ending, so ordering and finding meet mixed case and accents.
void addMembers(const TestRegister& reg, int count)
{
    const QStringList lasts{"Smith",   "Johnson",  "Álvarez",    "Alvarez",   "Müller", "Ñúñez",
                            "O'Brien", "Van Dyke", "García",     "Zielinski", "Ébert",  "Baker",
                            "Brown",   "Nguyen",   "Østergaard", "Kowalski",  "Lee",    "Schmidt"};
    const QStringList endings{"", "son", "s", "-Jones", "er", "ová", "ski", "man"};
    const QStringList firsts{"John", "Mary", "José", "Ann", "Peter", "Zoë", "Carl", "Émile"};
    const QStringList towns{"Cedar Hollow", "North Haven", "Port Ellery", "Millbrook", "Søndervig"};
    const QStringList companies{"Engine", "Hooks", "Hose", "Salvage", "Rescue", "Bay", "Échelle"};
    QRandomGenerator random(42);
    const auto any = [&](const QStringList& list) {
        // bounded(n) returns an index from 0 to n-1, so any element can be picked and none beyond
        // the list.
        return list.at(random.bounded(int(list.size())));
    };
    // All inserts run between one begin and one commit, so the generated rows are written as a
    // single transaction.
    reg.exec(QStringLiteral("begin"));
    // Member i=7, for example: MemberNumber "M7", Certificate 7 (certificates repeat every 30000
    // members), Zip "10007" (a 1, then i%10000 padded to four digits), JoinKiv
    // "1957-09-15T00:00:00" (years run from 1950 to 1999) and Cards 0, because only members with
    // i%3 == 0 get 1.
    for (int i = 0; i < count; ++i)
        reg.addMember(any(lasts) + any(endings), any(firsts),
                      {{"MemberNumber", QStringLiteral("M%1").arg(i)},
                       {"Certificate", i % 30000},
                       {"Town", any(towns)},
                       {"Zip", QStringLiteral("1%1").arg(i % 10000, 4, 10, QLatin1Char('0'))},
                       {"Company", any(companies)},
                       {"JoinKiv", QStringLiteral("19%1-09-15T00:00:00").arg(50 + i % 50)},
                       {"Cards", i % 3 == 0 ? 1 : 0}});
    reg.exec(QStringLiteral("commit"));
}

double elapsedMs(const QElapsedTimer& clock)
{
    // Converts nanoseconds to fractional milliseconds: 2,500,000 ns gives 2.5.
    return clock.nsecsElapsed() / 1e6;
}

// The same lines, read with SQLite's own NOCASE and put in a list box of the same kind.
double floorFill(const QString& order, QListWidget& list)
{
    QElapsedTimer clock;
    clock.start();
    {
        // The "floor" connection is added in main on the same database file, so this reads the
        // same rows without going through the program's data module.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("floor"));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // substr keeps the first four characters of JoinKiv as the year, and cards comes back as
        // column 4, which puts "True - " before the line when it is set.
        query.exec(QStringLiteral("Select ID, LastName, FirstName, substr(JoinKiv, 1, 4) as "
                                  "YearJoin, cards from kivmaster ") +
                   order);
        QStringList lines;
        while (query.next())
            lines << (query.value(4).toBool() ? QStringLiteral("True - ") : QString()) +
                         query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString() +
                         QLatin1Char(' ') + query.value(2).toString() + query.value(3).toString();
        list.clear();
        list.addItems(lines);
    }
    // Pending events run inside the timed span, so the floor list's layout and painting are
    // counted, as they are in programFill.
    QCoreApplication::processEvents();
    return elapsedMs(clock);
}

// The program's statement alone: read through the name order, every row kept in memory.
double statementOnly(const QString& order)
{
    QElapsedTimer clock;
    clock.start();
    // Times only setting and opening the program's query, with no list touched; set beside
    // programFill for the same order, it separates the statement from building the list.
    DM->FDGetMembers.setSql(QStringLiteral("Select ID, LastName, FirstName, Year(JoinKiv) as "
                                           "YearJoin, cards, MemberNumber, Certificate, Town, "
                                           "Company from kivmaster ") +
                            order);
    DM->FDGetMembers.open();
    return elapsedMs(clock);
}

double programFill(TfrmMainForm& window, const QString& order)
{
    QElapsedTimer clock;
    clock.start();
    // PrepareListBox rebuilds the window's list in the given order; the processEvents that follows
    // brings its painting into the time.
    window.PrepareListBox(order);
    QCoreApplication::processEvents();
    return elapsedMs(clock);
}

// Only the list box's part of a keystroke: the shown lines put in again.
double floorKeystroke(QListWidget& list, const QStringList& shown)
{
    QElapsedTimer clock;
    clock.start();
    // Puts back the lines the window's list already shows, so the floor times only filling a list
    // box and none of the finding.
    list.clear();
    list.addItems(shown);
    QCoreApplication::processEvents();
    return elapsedMs(clock);
}

// The bare writes, each in a transaction of its own, on the floor's connection.
double floorWrite(const QStringList& statements)
{
    QElapsedTimer clock;
    clock.start();
    // Every statement runs inside a single transaction on the floor connection, and the time
    // covers the statements and the commit.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("floor"));
    db.transaction();
    QSqlQuery query(db);
    for (const QString& statement : statements)
        query.exec(statement);
    db.commit();
    return elapsedMs(clock);
}

double clickMs(TfrmMainForm& window, const char* button)
{
    QElapsedTimer clock;
    clock.start();
    // The button is found by object name, and the timed span covers the click's handler and the
    // events it queues.
    QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    QCoreApplication::processEvents();
    return elapsedMs(clock);
}

// Copies the text of each line in order, so the floor list can be given exactly what the window
// shows.
QStringList linesOf(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

void row(QTextStream& out, const QString& what, double program, double floor, int lines)
{
    // Fixed-width columns: the label is left-aligned in 34 characters, both times have one decimal
    // in 10, the ratio two decimals in 7 and the line count 8. A program time of 12.0 against a
    // floor of 4.0 shows 3.00; a floor of 0 shows 0.00 rather than dividing by zero.
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(what, -34)
               .arg(program, 10, 'f', 1)
               .arg(floor, 10, 'f', 1)
               .arg(floor > 0 ? program / floor : 0.0, 7, 'f', 2)
               .arg(lines, 8);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // The member count comes from the first argument, or 100000 without one; an argument that is
    // not a number converts to 0.
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    TestRegister reg;
    QElapsedTimer building;
    building.start();
    // The register is filled before the data module and the window exist, so generating rows is
    // outside every timed row below.
    addMembers(reg, members);
    out << members << " members generated in " << int(elapsedMs(building)) << " ms\n";

    TDM dm;
    // The program's code reaches the data module through DM; it is set here and cleared before
    // main returns, so it never points at dm once dm is gone.
    DM = &dm;
    // Settings reader: a request for DataPath gets the test register's database file, and any
    // other name gets the register's root.
    dm.OnCreate([&reg](const QString&, const QString& name) {
        return name == QLatin1String("DataPath") ? reg.databasePath() : reg.root();
    });
    // A second, plain SQLite connection on the same file serves every floor measurement.
    QSqlDatabase floorDb =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    floorDb.setDatabaseName(reg.databasePath());
    floorDb.open();

    // The first row's program time covers building and showing the window and its first round of
    // events, its first fill included.
    QElapsedTimer opening;
    opening.start();
    TfrmMainForm window;
    window.show();
    QCoreApplication::processEvents();
    const double openMs = elapsedMs(opening);
    QListWidget floorList;
    floorList.setUniformItemSizes(true);
    floorList.resize(217, 465);
    floorList.show();

    // The window's list and find box are found by object name, and every row's line count is the
    // window list's count after that step.
    auto* list = window.findChild<QListWidget*>(QStringLiteral("LBMembers"));
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("sEdtFind"));
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("what"), -34)
               .arg(QStringLiteral("ms"), 10)
               .arg(QStringLiteral("floor ms"), 10)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("lines"), 8);
    row(out, QStringLiteral("window opened, list filled"), openMs,
        floorFill(QStringLiteral("order by lastname,firstname"), floorList), list->count());
    // Five sort orders, 0 to 4, each timed three ways: the floor fill, the program's fill, and the
    // program's statement alone with its record count as lines.
    for (int item = 0; item < 5; ++item) {
        const QString order = TfrmMainForm::orderClause(item);
        const double floor = floorFill(order, floorList);
        const double program = programFill(window, order);
        row(out, QStringLiteral("re-sort: ") + order, program, floor, list->count());
        row(out, QStringLiteral("  its statement alone"), statementOnly(order), floor,
            DM->FDGetMembers.recordCount());
    }
    // Returns to the first order, so the keystrokes below find within that order.
    window.PrepareListBox(TfrmMainForm::orderClause(0));

    double slowest = 0;
    for (const QString& text :
         {QStringLiteral("alv"), QStringLiteral("Ñúñ"), QStringLiteral("m1234"),
          QStringLiteral("hose"), QStringLiteral("zzz")}) {
        // Each prefix of each find text is timed on its own: "alv" gives rows for "a", "al" and
        // "alv", followed by Esc.
        for (int typed = 1; typed <= text.size(); ++typed) {
            QElapsedTimer clock;
            clock.start();
            const QChar c = text.at(typed - 1);
            // Only ASCII characters go through keyClick; any other character is inserted straight
            // into the box's text.
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                box->insert(c);
            QCoreApplication::processEvents();
            const double program = elapsedMs(clock);
            // slowest keeps the largest time of any keystroke or Esc across all the find texts.
            slowest = qMax(slowest, program);
            row(out, QStringLiteral("key: \"%1\"").arg(text.left(typed)), program,
                floorKeystroke(floorList, linesOf(*list)), list->count());
        }
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        const double program = elapsedMs(clock);
        slowest = qMax(slowest, program);
        row(out, QStringLiteral("Esc (whole list again)"), program,
            floorKeystroke(floorList, linesOf(*list)), list->count());
    }
    // The text is set without keystrokes and the list rebuilt, timing a reload while a find text
    // stays in the box.
    box->setText(QStringLiteral("hose"));
    const double filtered = programFill(window, TfrmMainForm::orderClause(0));
    row(out, QStringLiteral("reload with \"hose\" typed"), filtered,
        floorFill(TfrmMainForm::orderClause(0), floorList), list->count());
    out << QStringLiteral("slowest keystroke %1 ms\n").arg(slowest, 0, 'f', 1);

    // Writes, each click as the user waits for it: the write and the list read again.
    box->clear();
    list->setCurrentRow(members / 2);
    QCoreApplication::processEvents();
    // The selected member's ID lets the floor update that same row.
    const int id = window.currentMemberID();
    window.findChild<QLineEdit*>(QStringLiteral("sEdtTown"))->setText(QStringLiteral("Elsewhere"));
    // Changing the town box and clicking Save times the write and the list read that follow; the
    // floor counts one update plus one fill.
    const double save = clickMs(window, "BtnSave");
    const QString order = TfrmMainForm::orderClause(0);
    row(out, QStringLiteral("Save of one member"), save,
        floorWrite({QStringLiteral("update KivMaster set Town = 'Again' where ID = %1").arg(id)}) +
            floorFill(order, floorList),
        list->count());
    // Check All Names is set against two bulk updates and a fill, Cancel All Names against one
    // update and a fill.
    row(out, QStringLiteral("Check All Names"), clickMs(window, "BtnAllNames"),
        floorWrite({QStringLiteral("update KivMaster set cards = 1"),
                    QStringLiteral("update KivMaster set cards = 0 where Relation = '****'")}) +
            floorFill(order, floorList),
        list->count());
    row(out, QStringLiteral("Cancel All Names"), clickMs(window, "BtnCancelNames"),
        floorWrite({QStringLiteral("update KivMaster set cards = 0")}) +
            floorFill(order, floorList),
        list->count());
    // Cleared while dm still exists.
    DM = nullptr;
    return 0;
}
