/*
 * Checks that scans attached from the Claims window are stored against the deceased member. Each
 * scan is copied into the documents folder, recorded in Documents and History, and listed by file
 * name. ScansFixture adds one member and starts the data module. recordDeathAfter seeds any
 * earlier Documents rows, records her death, opens the window and selects her only claim, and each
 * test calls it before touching the scans list. File choices, confirmation answers and shown
 * messages go through the fixture's dialogs object, so a test sets chosenFiles or answers before
 * clicking and then reads back the texts recorded by kind.
 */
#include "ClaimsFixture.h"
#include "uClaims.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace claimstest;

namespace {
// Creates the folder path first, so a test can write into a subfolder of the temporary directory
// that does not exist yet. A failed open stops the run with qFatal instead of letting a later
// comparison fail obscurely. Returns the full path for use as a chosen file or an expected value.
QString writeFile(const QString& folder, const QString& name, const QByteArray& content)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

// An absent or unreadable file yields an empty array, so comparing against QByteArray() asserts
// that nothing was written there.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One member who died, her claim on view in the Claims window.
struct ScansFixture : WindowFixture<TfrmClaims>
{
    // Register ID of the one member, set by addMember before the data module starts.
    int member = 0;
    // Filled by recordDeathAfter and empty until then.
    Claims::Claim claim;

    ScansFixture()
    {
        member = addMember(reg, QStringLiteral("Adams"), QStringLiteral("Al"));
        startDataModule();
    }

    // Documents attached to her while she was a member, then her death recorded.
    void recordDeathAfter(const QStringList& attached)
    {
        // Rows go in through the register before the death is recorded, so they stand for
        // documents attached while she was still a member.
        for (const QString& path : attached)
            reg.insert(QStringLiteral("Documents"),
                       {{QStringLiteral("ID"), member}, {QStringLiteral("Document_Name"), path}});
        claim = recordDeath(*dm, member, QDate(2025, 1, 5));
        open();
        auto* grid = get<QTableWidget>("ClaimsGrid");
        // Exactly one claim must be listed, so row 0 is hers.
        QCOMPARE(grid->rowCount(), 1);
        grid->selectRow(0);
        QCOMPARE(window->claimOnView()->number, claim.number);
        // Switches to the Payees tab, where the scans list and attach button are used, as a user
        // would before attaching.
        get<QTabWidget>("tabsClaim")->setCurrentWidget(get<QWidget>("tabPayees"));
    }

    QListWidget* scans() const { return get<QListWidget>("ScansList"); }
    // Visible item texts, which are file names alone; the full path is each item's tooltip.
    QStringList scanNames() const
    {
        QStringList names;
        for (int row = 0; row < scans()->count(); ++row)
            names << scans()->item(row)->text();
        return names;
    }
    // Each Documents row as "ID Document_Name" in insertion order, so a test sees both whose
    // document it is and the exact stored path.
    QStringList documentRows() const
    {
        QStringList lines;
        for (const QVariantMap& row :
             reg.rows(QStringLiteral("select ID, Document_Name from Documents order by "
                                     "DocumentID")))
            lines << QStringLiteral("%1 %2").arg(
                row.value(QStringLiteral("ID")).toString(),
                row.value(QStringLiteral("Document_Name")).toString());
        return lines;
    }
    // History rows for the Documents table as "Action RecordID ColumnName: After", letting a test
    // check that the attach was logged against the member's ID.
    QStringList attachHistory() const
    {
        QStringList lines;
        for (const QVariantMap& row :
             reg.rows(QStringLiteral("select * from History where TableName = 'Documents' "
                                     "order by HistoryID")))
            lines << QStringLiteral("%1 %2 %3: %4")
                         .arg(row.value(QStringLiteral("Action")).toString(),
                              row.value(QStringLiteral("RecordID")).toString(),
                              row.value(QStringLiteral("ColumnName")).toString(),
                              row.value(QStringLiteral("After")).toString());
        return lines;
    }
    // Expected stored path of a file in the documents folder, in native separators as the window
    // records it.
    QString inDocuments(const QString& name) const
    {
        return QDir::toNativeSeparators(QDir(reg.documentsPath()).filePath(name));
    }
};
} // namespace

class ClaimScansTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanIsAttachedToTheFormerMember();
    void takenNameIsOfferedTheNextFree_data();
    void takenNameIsOfferedTheNextFree();
    void listedDocumentOpensWithTheDesktop();

private:
    // Source folder for the files the user picks, kept apart from the documents folder so a copy
    // can be told from its source.
    QTemporaryDir m_sources;
};

// The member has left the register with her death; the scan is hers all the same, copied into
// the documents folder, recorded and listed as the main window attaches a document.
void ClaimScansTest::scanIsAttachedToTheFormerMember()
{
    ScansFixture f;
    f.recordDeathAfter({});
    // With no member left in KivMaster, the attach cannot rely on her still being in the register.
    QCOMPARE(f.reg.scalar(QStringLiteral("select count(*) from KivMaster")).toInt(), 0);
    QCOMPARE(f.scanNames(), QStringList());
    // The fake dialog returns this path on the next file prompt.
    f.dialogs->chosenFiles = {writeFile(m_sources.filePath(QStringLiteral("scan")),
                                        QStringLiteral("certificate.pdf"), "CERT")};
    f.click("BtnAttachScan");
    const QString target = f.inDocuments(QStringLiteral("certificate.pdf"));
    QCOMPARE(contentOf(target), QByteArray("CERT"));
    // The row carries the member's ID and the path of the copy, not the source path.
    QCOMPARE(f.documentRows(), QStringList{QStringLiteral("%1 %2").arg(f.member).arg(target)});
    QCOMPARE(f.attachHistory(),
             QStringList{QStringLiteral("attach %1 Document_Name: %2").arg(f.member).arg(target)});
    QCOMPARE(f.scanNames(), QStringList{QStringLiteral("certificate.pdf")});
    QCOMPARE(f.scans()->item(0)->toolTip(), target);
    // One file prompt and no message at all: an attach under a free name goes through silently.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("chooseFile")).size(), 1);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")), QStringList());
}

// Both answers to the rename prompt: OK attaches under the offered name, and Cancel attaches
// nothing.
void ClaimScansTest::takenNameIsOfferedTheNextFree_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// A scan named as a file the folder holds is offered under the next free name, as the main
// window offers it; Cancel attaches nothing.
void ClaimScansTest::takenNameIsOfferedTheNextFree()
{
    QFETCH(bool, ok);
    ScansFixture f;
    // A file already in the documents folder under the name the user will pick, attached earlier.
    const QString earlier = writeFile(f.reg.documentsPath(), QStringLiteral("Scan.pdf"), "first");
    f.recordDeathAfter({QDir::toNativeSeparators(earlier)});
    QCOMPARE(f.scanNames(), QStringList{QStringLiteral("Scan.pdf")});
    f.dialogs->chosenFiles = {writeFile(m_sources.filePath(QStringLiteral("taken")),
                                        QStringLiteral("Scan.pdf"), "second")};
    // Answer given to the OK/Cancel rename prompt.
    f.dialogs->answers = {ok};
    f.click("BtnAttachScan");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("informOkCancel")),
             QStringList{QStringLiteral("Kivaro: A document named Scan.pdf is already in the "
                                        "documents folder. Attach this one as Scan (2).pdf?")});
    // The earlier file is kept unchanged whatever the answer.
    QCOMPARE(contentOf(earlier), QByteArray("first"));
    const QString offered = f.inDocuments(QStringLiteral("Scan (2).pdf"));
    // Because Scan.pdf is taken, the offered name is Scan (2).pdf; on Cancel that file is never
    // written and contentOf returns empty.
    QCOMPARE(contentOf(offered), ok ? QByteArray("second") : QByteArray());
    QStringList rows = {
        QStringLiteral("%1 %2").arg(f.member).arg(QDir::toNativeSeparators(earlier))};
    QStringList names = {QStringLiteral("Scan.pdf")};
    if (ok) {
        rows << QStringLiteral("%1 %2").arg(f.member).arg(offered);
        names << QStringLiteral("Scan (2).pdf");
    }
    QCOMPARE(f.documentRows(), rows);
    QCOMPARE(f.scanNames(), names);
    // Files in the folder match the listed names one to one, hidden files included, so Cancel
    // leaves no stray copy.
    QCOMPARE(QDir(f.reg.documentsPath()).entryList(QDir::Files | QDir::Hidden).size(),
             names.size());
}

// A double-click hands the document to the desktop as the main window's list does.
void ClaimScansTest::listedDocumentOpensWithTheDesktop()
{
    ScansFixture f;
    const QString will = writeFile(f.reg.documentsPath(), QStringLiteral("will.pdf"), "%PDF");
    // The path is stored as written, and the open request must carry it unchanged.
    f.recordDeathAfter({will});
    QListWidget* list = f.scans();
    const QRect cell = list->visualItemRect(list->item(0));
    // The single click selects the item, so the double-click lands on the current row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    // The document is handed over through the dialogs' open call, and nothing else is shown.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("open")), QStringList{will});
    QCOMPARE(f.dialogs->shown.size(), 1);
}

QTEST_MAIN(ClaimScansTest)
#include "tst_claimscans.moc"
