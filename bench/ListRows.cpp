// The main window's rows: the member list's fill and re-sorts, start-up to the list's first
// paint, one member's load with its documents, and typing in the find box.

#include "Bench.h"

#include "ListLine.h"
#include "Look.h"
#include "PaintWatch.h"
#include "RegisterOpening.h"
#include "uDataModule.h"
#include "uDeletedMembers.h"
#include "uLib.h"
#include "uMainForm.h"

#include <algorithm>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
// Divides nanoseconds by a million, so the result keeps its fraction: 1,500,000 ns gives 1.5 ms.
double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// The program's windows as main() makes them, on the register the settings name.
struct Program
{
    // Declared first among the members, so it is destroyed last, after the destructor's body has
    // already dropped both windows.
    TDM dm;
    std::unique_ptr<TfrmMainForm> window;
    std::unique_ptr<TfrmDeletions> deletions;

    // The steps run in a fixed order: the look is applied, DM is pointed at this object's data
    // module, and the register is opened. Then each window is made and published in its global
    // right away. The main window is shown last.
    Program()
    {
        Look::apply(*qApp);
        DM = &dm;
        openRegisterAtStartUp(dm, GetRegistryValue);
        window = std::make_unique<TfrmMainForm>();
        frmMainForm = window.get();
        deletions = std::make_unique<TfrmDeletions>();
        frmDeletions = deletions.get();
        window->show();
    }
    // The deletions window goes before the main window, and the globals are cleared only once both
    // are gone. The data module member outlives them all.
    ~Program()
    {
        deletions.reset();
        window.reset();
        frmDeletions = nullptr;
        frmMainForm = nullptr;
        DM = nullptr;
    }
    // Looks the member list up by its object name on every call instead of holding a pointer.
    QListWidget& list() const
    {
        return *window->findChild<QListWidget*>(QStringLiteral("LBMembers"));
    }
};

// The columns the member list's find box searches, beside the list's own.
const QString SearchedColumns = QStringLiteral(", MemberNumber, Certificate, Town, Company, Phone, "
                                               "EmailAddress, KivLast, KivFirst");

// The floor: a plain connection with SQLite's own NOCASE, the same lines, a list box of the same
// kind and size.
struct Floor
{
    QSqlDatabase db;
    QListWidget list;

    // The list is shown before any fill, at the same size as the main window's list. This lets a
    // fill's processEvents paint it, as the program's does.
    explicit Floor(const BenchRegister& reg)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(reg.database);
        db.open();
        list.setUniformItemSizes(true);
        list.resize(217, 465);
        list.show();
    }
    // Given findKeys, the searched columns of each line too, lower-cased, one column a line.
    void fill(const QString& order, QStringList* findKeys = nullptr)
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The order text is appended as given. Columns 0 to 4 are always ID, LastName, FirstName,
        // YearJoin and cards. The searched columns follow from 5 only when keys are wanted.
        query.exec(QStringLiteral("Select ID, LastName, FirstName, substr(JoinKiv, 1, 4) as "
                                  "YearJoin, cards") +
                   (findKeys ? SearchedColumns : QString()) + QStringLiteral(" from kivmaster ") +
                   order);
        // The count is read from the result, so the key loop below covers however many searched
        // columns the query brought back.
        const int columns = query.record().count();
        QStringList lines;
        while (query.next()) {
            // The year follows the first name with no space. For example, ID 42, Smith, Mary, 1998
            // with cards set gives "True - 42 Smith Mary1998".
            lines << (query.value(4).toBool() ? QStringLiteral("True - ") : QString()) +
                         query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString() +
                         QLatin1Char(' ') + query.value(2).toString() + query.value(3).toString();
            if (!findKeys)
                continue;
            // Each column ends with a newline. A typed word is split on spaces and so holds no
            // newline, which means it can never match across two columns.
            QString key = query.value(1).toString() + QLatin1Char('\n') +
                          query.value(2).toString() + QLatin1Char('\n');
            for (int column = 5; column < columns; ++column)
                key += query.value(column).toString() + QLatin1Char('\n');
            *findKeys << key.toLower();
        }
        // The events are processed inside the fill, so a timed fill includes the repaint of the
        // new lines.
        list.clear();
        list.addItems(lines);
        QCoreApplication::processEvents();
    }
};

// Only the work passed in is timed. Any setup before the call stays outside the clock.
template <typename Work> double timed(Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return elapsedMs(clock);
}

BenchRow resortRow(int item, const QString& name)
{
    const QString order = TfrmMainForm::orderClause(item);
    // Each side fills the list once in another order first, as a re-sort follows a list shown.
    return {QStringLiteral("resort-") + name,
            QStringLiteral("re-sort by ") + name,
            {[item, order](const BenchRegister&) {
                 Program program;
                 // The list is first filled in the next of the five orders, wrapping round: item 4
                 // is preceded by item 0. The timed sort therefore never repeats the order already
                 // shown.
                 program.window->PrepareListBox(TfrmMainForm::orderClause((item + 1) % 5));
                 QCoreApplication::processEvents();
                 return timed([&] {
                     program.window->PrepareListBox(order);
                     QCoreApplication::processEvents();
                 });
             },
             {}},
            {[item, order](const BenchRegister& reg) {
                 Floor floor(reg);
                 // Same warm-up order as the program side, so both sides re-sort from the same
                 // starting order.
                 floor.fill(TfrmMainForm::orderClause((item + 1) % 5));
                 return timed([&] { floor.fill(order); });
             },
             {}}};
}

// Members with documents: every 33rd, as the generated register has them.
QList<int> rowsWithDocuments(const QListWidget& list, int count)
{
    // Scans from the top and stops once count rows are found. Lines whose parsed id is not
    // positive are passed over. Fewer rows come back if the list runs out first.
    QList<int> rows;
    for (int row = 0; row < list.count() && rows.size() < count; ++row) {
        const int id = listLineId(list.item(row)->text());
        if (id > 0 && id % 33 == 0)
            rows << row;
    }
    return rows;
}

// Both sides of the member-load row use this many members. On the floor's side that means IDs 33,
// 66, up to 6600.
constexpr int loads = 200;

// The clock covers the click and the events it queues, so any list refresh the click triggers is
// included.
double click(TfrmMainForm& window, const char* button)
{
    return timed([&] {
        QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        QCoreApplication::processEvents();
    });
}

// A click that writes, as the user waits for it: the write and the list read again, beside the
// bare statements in a transaction and the floor's fill.
BenchRow writeRow(const QString& name, const QString& what, const char* button,
                  const QStringList& statements)
{
    // The program side selects the middle row and changes the town before clicking. A Save then
    // has a real edit to write.
    return {name,
            what,
            {[button](const BenchRegister& reg) {
                 Program program;
                 program.list().setCurrentRow(reg.members / 2);
                 QCoreApplication::processEvents();
                 program.window->findChild<QLineEdit*>(QStringLiteral("sEdtTown"))
                     ->setText(QStringLiteral("Elsewhere"));
                 return click(*program.window, button);
             },
             {}},
            {[statements](const BenchRegister& reg) {
                 Floor floor(reg);
                 floor.fill(TfrmMainForm::orderClause(0));
                 return timed([&] {
                     // The transaction's statements, the commit and the refill of the list in name
                     // order all fall inside the timing.
                     floor.db.transaction();
                     QSqlQuery query(floor.db);
                     for (const QString& statement : statements)
                         query.exec(statement.contains(QLatin1String("%1"))
                                        ? statement.arg(reg.members / 2)
                                        : statement);
                     floor.db.commit();
                     floor.fill(TfrmMainForm::orderClause(0));
                 });
             },
             {}},
            true};
}

// Typing each text into the find box and emptying it with Esc, every keystroke shown.
double typeIntoFindBox(const QStringList& texts)
{
    // The window is built and its pending events processed before the clock starts, so start-up is
    // not counted.
    Program program;
    QCoreApplication::processEvents();
    auto* box = program.window->findChild<QLineEdit*>(QStringLiteral("sEdtFind"));
    return timed([&] {
        for (const QString& text : texts) {
            for (const QChar c : text) {
                // Events are processed after every key, so each keystroke's filtering is shown
                // before the next. Esc after each text empties the box again.
                QTest::keyClick(box, c.toLatin1());
                QCoreApplication::processEvents();
            }
            QTest::keyClick(box, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    });
}

// Replaces the whole list and lets it repaint. This stands in for one keystroke's result on
// screen.
void showLines(Floor& floor, const QStringList& shown)
{
    floor.list.clear();
    floor.list.addItems(shown);
    QCoreApplication::processEvents();
}

// Three, five and four characters make the twelve keystrokes the row's label names.
const QStringList typed{"alv", "m1234", "hose"};

BenchRow findRow()
{
    return {QStringLiteral("find-typing"),
            QStringLiteral("find box: 12 keystrokes and Esc"),
            {[](const BenchRegister&) { return typeIntoFindBox(typed); }, {}},
            {[](const BenchRegister& reg) {
                 Floor floor(reg);
                 // The lines are read back from the list once, outside the clock. Each keystroke
                 // then filters this copy.
                 floor.fill(TfrmMainForm::orderClause(0));
                 QStringList lines;
                 for (int i = 0; i < floor.list.count(); ++i)
                     lines << floor.list.item(i)->text();
                 return timed([&] {
                     for (const QString& text : typed) {
                         // Each prefix of the text is matched in turn, as it would stand after
                         // each keystroke. Restoring every line afterwards plays the part of Esc.
                         for (qsizetype n = 1; n <= text.size(); ++n) {
                             const QString needle = text.left(n);
                             QStringList shown;
                             for (const QString& line : std::as_const(lines))
                                 if (line.contains(needle, Qt::CaseInsensitive))
                                     shown << line;
                             showLines(floor, shown);
                         }
                         showLines(floor, lines);
                     }
                 });
             },
             {}}};
}

// Two words each: a last and a first name, a town and the telephone, a first name and a member
// number. The generated names put no accent in these words, so plain lower case finds what the
// folded keys find.
const QStringList typedWords{"smith mary", "hollow 555", "ann m12"};

// The floor looks for every word in every row at each keystroke.
BenchRow findWordsRow()
{
    // The typed words come to ten, ten and seven characters, giving the 27 keystrokes in the
    // label.
    return {QStringLiteral("find-words"),
            QStringLiteral("find box: two words, 27 keystrokes, Esc"),
            {[](const BenchRegister&) { return typeIntoFindBox(typedWords); }, {}},
            {[](const BenchRegister& reg) {
                 Floor floor(reg);
                 QStringList keys;
                 // The keys are filled in the same loop as the lines. Row i of keys therefore
                 // belongs to row i of the list.
                 floor.fill(TfrmMainForm::orderClause(0), &keys);
                 QStringList lines;
                 for (int i = 0; i < floor.list.count(); ++i)
                     lines << floor.list.item(i)->text();
                 return timed([&] {
                     for (const QString& text : typedWords) {
                         for (qsizetype n = 1; n <= text.size(); ++n) {
                             // Spaces are dropped from the words. "smith " yields just "smith",
                             // and the first word stays a lone filter until the second begins.
                             const QStringList words =
                                 text.left(n).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                             QStringList shown;
                             for (qsizetype row = 0; row < lines.size(); ++row)
                                 if (std::ranges::all_of(words, [&](const QString& word) {
                                         // The keys are lower-cased and the typed words are
                                         // already in lower case, so a plain contains is enough.
                                         return keys.at(row).contains(word);
                                     }))
                                     shown << lines.at(row);
                             showLines(floor, shown);
                         }
                         showLines(floor, lines);
                     }
                 });
             },
             {}}};
}
} // namespace

std::vector<BenchRow> listRows()
{
    // The rows are listed in this order: start-up, list fill, five re-sorts, member load, two
    // writes and the two find rows.
    std::vector<BenchRow> rows;
    rows.push_back({QStringLiteral("startup"),
                    QStringLiteral("start-up to the list's first paint"),
                    {[](const BenchRegister&) {
                         Program program;
                         // The start-up row is not timed with timed(). It reports msSinceStarted
                         // once the list's first paint has been seen.
                         PaintWatch(program.list()).waitForPaint();
                         return msSinceStarted();
                     },
                     {}},
                    {[](const BenchRegister& reg) {
                         Floor floor(reg);
                         // The watch is set up before the fill so the first paint after the lines
                         // arrive is not missed.
                         PaintWatch watch(floor.list);
                         floor.fill(TfrmMainForm::orderClause(0));
                         watch.waitForPaint();
                         return msSinceStarted();
                     },
                     {}}});
    rows.push_back({QStringLiteral("list-fill"),
                    QStringLiteral("member list fill"),
                    {[](const BenchRegister&) {
                         Program program;
                         // Start-up's own fill and paint are flushed first, so only the second
                         // fill is timed.
                         QCoreApplication::processEvents();
                         return timed([&] {
                             program.window->PrepareListBox(TfrmMainForm::orderClause(0));
                             QCoreApplication::processEvents();
                         });
                     },
                     {}},
                    {[](const BenchRegister& reg) {
                         // A fill after the first, as the program's is: its first is start-up's.
                         Floor floor(reg);
                         floor.fill(TfrmMainForm::orderClause(0));
                         return timed([&] { floor.fill(TfrmMainForm::orderClause(0)); });
                     },
                     {}}});
    // Only the position in this list is passed to orderClause. The names serve only to label the
    // rows.
    const QStringList orders{"name", "joined", "company", "zip", "certificate"};
    for (int item = 0; item < orders.size(); ++item)
        rows.push_back(resortRow(item, orders.at(item)));
    rows.push_back({QStringLiteral("member-load"),
                    QStringLiteral("one member's load, documents too"),
                    {[](const BenchRegister&) {
                         Program program;
                         QListWidget& list = program.list();
                         const QList<int> chosen = rowsWithDocuments(list, loads);
                         // The window loads a member as the selection changes; its repaint
                         // comes later and is left out, as the floor paints nothing.
                         double total = 0;
                         for (const int row : chosen) {
                             // Only the selection change is timed. The events processed afterwards
                             // stay outside the total.
                             total += timed([&] { list.setCurrentRow(row); });
                             QCoreApplication::processEvents();
                         }
                         // The result is the mean time per member over the rows chosen.
                         return total / chosen.size();
                     },
                     {}},
                    {[](const BenchRegister& reg) {
                         Floor floor(reg);
                         QSqlQuery member(floor.db);
                         // Each statement is prepared once and rebound for every member.
                         member.prepare(QStringLiteral("select * from KivMaster where ID = :id"));
                         QSqlQuery documents(floor.db);
                         documents.prepare(
                             QStringLiteral("select * from Documents where ID = :id"));
                         QStringList seen;
                         return timed([&] {
                                    for (int i = 1; i <= loads; ++i) {
                                        for (QSqlQuery* query : {&member, &documents}) {
                                            query->bindValue(QStringLiteral(":id"), 33 * i);
                                            query->exec();
                                            while (query->next())
                                                for (int c = 0; c < query->record().count(); ++c)
                                                    seen << query->value(c).toString();
                                        }
                                    }
                                }) /
                                loads;
                     },
                     {}}});
    rows.push_back(
        writeRow(QStringLiteral("save-member"), QStringLiteral("Save of one member"), "BtnSave",
                 {QStringLiteral("update KivMaster set Town = 'Elsewhere' where ID = %1")}));
    // Sets cards on every member and then clears it for Relation '****'. This mirrors Check All
    // Names as two bare updates.
    rows.push_back(
        writeRow(QStringLiteral("check-all"), QStringLiteral("Check All Names"), "BtnAllNames",
                 {QStringLiteral("update KivMaster set cards = 1"),
                  QStringLiteral("update KivMaster set cards = 0 where Relation = '****'")}));
    rows.push_back(findRow());
    rows.push_back(findWordsRow());
    return rows;
}
