/*
 * Tests the main window's document handling: attaching a chosen file copies it into the documents
 * folder and records its native path in the Documents table, removing deletes a row, and a
 * double-click opens a row's file. Each test builds a MainFormFixture, seeds members, files and
 * Documents rows, queues chosen files and answers in f.dialogs, clicks a button, then compares
 * dialog texts, table rows and folder listings. Source files are written under m_sources, outside
 * the documents folder unless a test puts them there. AtLockWait and RegisterLock let a test act
 * at the moment the window waits for another writer, between copying a file and committing its
 * row. Permissions.Documents set after open changes the folder the next attach uses.
 */
#include "Connection.h"
#include "ErrorHandler.h"
#include "Look.h"
#include "MainFormFixture.h"
#include "PrivateFiles.h"
#include "RegisterLock.h"

#include <csignal>
#include <optional>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <sys/resource.h>
#endif

namespace {
QString writeFile(const QString& folder, const QString& name, const QByteArray& content)
{
    // Parent folders are made first, so callers can name subfolders that do not exist yet.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // A file that cannot be opened aborts the whole run through qFatal, because every later check
    // would rest on it.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so comparing it with expected content fails the
    // check instead of aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int documentRows(const MainFormFixture& f)
{
    return f.reg.scalar(QStringLiteral("select count(*) from Documents")).toInt();
}

QTableView* grid(const MainFormFixture& f)
{
    return f.get<QTableView>("rDBDocumentGrid");
}

QStringList folderEntries(const QString& folder)
{
    // Hidden and system entries are listed too, so a dot-named temporary copy left behind still
    // shows up in comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

void doubleClickRow(const MainFormFixture& f, int row)
{
    QTableView* view = grid(f);
    // Column 2 holds the stored path; the single click makes the row current before the
    // double-click at the same point opens it.
    const QRect cell = view->visualRect(view->model()->index(row, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Runs something at the moment the program starts waiting for another program's lock, that is
// between copying a document and committing its row; the wait cursor comes back afterwards.
struct AtLockWait
{
    explicit AtLockWait(std::function<void()> step)
    {
        // The callback gets true when a wait starts and false when it ends; step runs on every
        // true, so a second wait runs it again.
        Connection::setWaitIndicator([step](bool waiting) {
            if (waiting)
                step();
        });
    }
    // Restores Look::showWaitCursor when the object leaves scope, so the watcher should be scoped
    // around the click it observes.
    ~AtLockWait() { Connection::setWaitIndicator(Look::showWaitCursor); }
};
} // namespace

class DocumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachCopiesAndRecords();
    void freeDocumentName_data();
    void freeDocumentName();
    void takenNameIsOfferedTheNextFree_data();
    void takenNameIsOfferedTheNextFree();
    void failedCopyWritesNoRow();
    void failedInsertRemovesTheCopy();
    void newMemberMustBeSavedFirst();
    void cancelledDialogChangesNothing();
    void removeAsksWithFullPath_data();
    void removeAsksWithFullPath();
    void removeWithEmptyGridDoesNothing();
    void doubleClickOpensExistingFileOnly();
    void doubleClickOpensOnlyPlainDocuments_data();
    void doubleClickOpensOnlyPlainDocuments();
    void noProgramToOpenIsSaid();
    void documentsSettingMustBeFullPath_data();
    void documentsSettingMustBeFullPath();
    void copiesAreForTheOwnerOnly();
    void copyKeepsTemporaryNameUntilRowIsCommitted();
    void renameFailureAfterCommitIsSaid();
    void fullDiskIsSaidAsSuch();
    void dialogStartsBesideTheDocumentsFolder_data();
    void dialogStartsBesideTheDocumentsFolder();

private:
    // One temporary folder for the whole test object; each test writes into its own subfolder
    // name, so files from earlier tests never collide.
    QTemporaryDir m_sources;
};

void DocumentsTest::attachCopiesAndRecords()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    // The fake file dialog returns this path as the chosen file.
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("scan")), QStringLiteral("will.pdf"), "WILL")};
    f.click("BtnAddDocument");
    // The stored and shown path uses native separators, so on Windows it carries backslashes.
    const QString target =
        QDir::toNativeSeparators(QDir(f.reg.documentsPath()).filePath(QStringLiteral("will.pdf")));
    QCOMPARE(contentOf(target), QByteArray("WILL"));
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select Document_Name from Documents where ID = %1").arg(id))
            .toString(),
        target);
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 1"));
    QCOMPARE(grid(f)->model()->index(0, 2).data().toString(), target);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
}

void DocumentsTest::freeDocumentName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("free");
    QTest::newRow("free") << "Scan.pdf" << QStringList{"Other.pdf"} << "Scan.pdf";
    QTest::newRow("taken") << "Scan.pdf" << QStringList{"Scan.pdf"} << "Scan (2).pdf";
    QTest::newRow("second taken too")
        << "Scan.pdf" << QStringList{"Scan.pdf", "Scan (2).pdf"} << "Scan (3).pdf";
    // Numbering takes the first free number from 2 upward, so a gap at (2) is used even though (3)
    // exists.
    QTest::newRow("gap left free")
        << "Scan.pdf" << QStringList{"Scan.pdf", "Scan (3).pdf"} << "Scan (2).pdf";
    QTest::newRow("no extension") << "README" << QStringList{"README"} << "README (2)";
    // Only the last dot splits off the extension; earlier dots stay in the base name.
    QTest::newRow("several dots") << "minutes.2024.03.pdf" << QStringList{"minutes.2024.03.pdf"}
                                  << "minutes.2024.03 (2).pdf";
    // A leading dot does not start an extension, so ".notes" is all base and the number goes at
    // the end.
    QTest::newRow("hidden file") << ".notes" << QStringList{".notes"} << ".notes (2)";
    // Here the last dot is not the leading one, so ".txt" is split off and the number goes before
    // it.
    QTest::newRow("hidden with extension")
        << ".notes.txt" << QStringList{".notes.txt"} << ".notes (2).txt";
    // An existing " (n)" suffix is counted on from rather than nested, so (2) becomes (3), not (2)
    // (2).
    QTest::newRow("existing (2) counts on")
        << "Scan (2).pdf" << QStringList{"Scan (2).pdf"} << "Scan (3).pdf";
    QTest::newRow("existing (2), next taken")
        << "Scan (2).pdf" << QStringList{"Scan (2).pdf", "Scan (3).pdf"} << "Scan (4).pdf";
    // Without the blank before the bracket the suffix is not recognised, and a new one is
    // appended.
    QTest::newRow("brackets without blank")
        << "Scan(2).pdf" << QStringList{"Scan(2).pdf"} << "Scan(2) (2).pdf";
    // QString::arg on the name would replace %1 and %2, so this row fails if the name is ever used
    // as a format.
    QTest::newRow("percent signs kept")
        << "100%1 %2.pdf" << QStringList{"100%1 %2.pdf"} << "100%1 %2 (2).pdf";
}

void DocumentsTest::freeDocumentName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, free);
    // The static helper is called directly with a lambda that says whether a candidate is taken,
    // so no window or folder is needed.
    QCOMPARE(TfrmMainForm::freeDocumentName(
                 name, [&taken](const QString& candidate) { return taken.contains(candidate); }),
             free);
}

void DocumentsTest::takenNameIsOfferedTheNextFree_data()
{
    QTest::addColumn<QStringList>("inFolder"); // besides the first member's Scan.pdf
    QTest::addColumn<bool>("fromTheFolder");   // the file chosen lies in the documents folder
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("offered");
    // OK and Cancel offer the same name; only what happens after the answer differs.
    QTest::newRow("OK") << QStringList() << false << true << "Scan (2).pdf";
    QTest::newRow("Cancel") << QStringList() << false << false << "Scan (2).pdf";
    QTest::newRow("(2) taken too, OK")
        << QStringList{"Scan (2).pdf"} << false << true << "Scan (3).pdf";
    // A dangling symbolic link still holds its name, so (3) is offered; "link:" is 5 characters,
    // which mid(5) strips.
    QTest::newRow("a link by that name")
        << QStringList{"link:Scan (2).pdf"} << false << true << "Scan (3).pdf";
    // Choosing the attached Scan.pdf itself still gets a new name, and the copy has the same
    // content.
    QTest::newRow("chosen in the folder, OK") << QStringList() << true << true << "Scan (2).pdf";
}

// A second file of a name the folder holds is offered under the next free name before anything
// is copied; Cancel attaches nothing.
void DocumentsTest::takenNameIsOfferedTheNextFree()
{
    QFETCH(QStringList, inFolder);
    QFETCH(bool, fromTheFolder);
    QFETCH(bool, ok);
    QFETCH(QString, offered);
    MainFormFixture f;
    const int first = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const int second = f.reg.addMember(QStringLiteral("Brown"), QStringLiteral("Ann"));
    const QDir documents(f.reg.documentsPath());
    // The first member's Scan.pdf and its row stand for an earlier attachment that owns the name.
    const QString scan = writeFile(documents.path(), QStringLiteral("Scan.pdf"), "first");
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), first},
                  {QStringLiteral("Document_Name"), QDir::toNativeSeparators(scan)}});
    for (const QString& entry : inFolder) {
        if (entry.startsWith(QLatin1String("link:")))
            QVERIFY(QFile::link(documents.filePath(QStringLiteral("nowhere")),
                                documents.filePath(entry.mid(5))));
        else
            writeFile(documents.path(), entry, "other");
    }
    // Taken before open, so the Cancel case can prove that nothing new, not even a temporary file,
    // appeared.
    const QStringList before = folderEntries(documents.path());
    f.open();
    f.select(second);
    f.dialogs->chosenFiles = {fromTheFolder ? scan
                                            : writeFile(m_sources.filePath(QStringLiteral("taken")),
                                                        QStringLiteral("Scan.pdf"), "second")};
    f.dialogs->answers = {ok};
    f.click("BtnAddDocument");
    // The offer comes through informOkCancel before any copy, and the queued answer decides.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("informOkCancel")),
             QStringList{QStringLiteral("Kivaro: A document named Scan.pdf is already in the "
                                        "documents folder. Attach this one as %1?")
                             .arg(offered)});
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")), QStringList());
    // The first file is never overwritten, whichever answer is given.
    QCOMPARE(contentOf(scan), QByteArray("first"));
    const QString target = QDir::toNativeSeparators(documents.filePath(offered));
    if (!ok) {
        QCOMPARE(folderEntries(documents.path()), before);
        QCOMPARE(documentRows(f), 1);
        QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 0"));
        return;
    }
    QCOMPARE(contentOf(target), fromTheFolder ? QByteArray("first") : QByteArray("second"));
    QCOMPARE(
        f.reg
            .scalar(QStringLiteral("select Document_Name from Documents where ID = %1").arg(second))
            .toString(),
        target);
    QCOMPARE(documentRows(f), 2);
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 1"));
    // Both lists are sorted because folder order does not matter; exactly one new entry, the
    // offered name, must appear.
    QStringList after = folderEntries(documents.path());
    QStringList expected = before + QStringList{offered};
    after.sort();
    expected.sort();
    QCOMPARE(after, expected);
}

void DocumentsTest::failedCopyWritesNoRow()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    // The documents folder is removed after open, so the copy has nowhere to go.
    QVERIFY(QDir(f.reg.documentsPath()).removeRecursively());
    f.select(id);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("c")), QStringLiteral("lost.txt"), "x")};
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")),
             QStringList{QStringLiteral("Kivaro: Incorrect path")});
    QCOMPARE(documentRows(f), 0);
    // A failed attach must not recreate the folder.
    QVERIFY(!QDir(f.reg.documentsPath()).exists());
}

void DocumentsTest::failedInsertRemovesTheCopy()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    // A documents folder so deep that the stored path exceeds its 255 characters.
    const QString deep = QDir(f.reg.root())
                             .filePath(QString(120, QLatin1Char('d')) + QLatin1Char('/') +
                                       QString(120, QLatin1Char('e')));
    QVERIFY(QDir().mkpath(deep));
    f.reg.writeSettings();
    f.open();
    // Set after open, so the attach uses the deep folder while the window otherwise starts
    // normally.
    Permissions.Documents = deep;
    f.select(id);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("d")), QStringLiteral("long-name.pdf"), "x")};
    f.click("BtnAddDocument");
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    // The row insert is refused; the message must start with the error prefix and name the length
    // limit.
    QVERIFY2(messages.first().startsWith(QLatin1String("Kivaro Error: ")) &&
                 messages.first().contains(QLatin1String("Document_Name longer than 255")),
             qPrintable(messages.first()));
    // The copy made before the refused insert must be gone, leaving the deep folder wholly empty.
    QVERIFY(!QFile::exists(QDir(deep).filePath(QStringLiteral("long-name.pdf"))));
    QCOMPARE(folderEntries(deep), QStringList());
    QCOMPARE(documentRows(f), 0);
}

void DocumentsTest::newMemberMustBeSavedFirst()
{
    MainFormFixture f;
    f.open();
    // BtnAdd starts a new, unsaved member, which has no id to attach a document to.
    f.click("BtnAdd");
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("e")), QStringLiteral("new.txt"), "x")};
    f.click("BtnAddDocument");
    // The file dialog never appears, because the check comes before choosing a file.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("chooseFile")), QStringList());
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")).size(), 1);
    QVERIFY(f.dialogs->textsOf(QStringLiteral("inform"))
                .first()
                .contains(QLatin1String("Save the member")));
    QVERIFY(QDir(f.reg.documentsPath()).isEmpty());
    QCOMPARE(documentRows(f), 0);
}

void DocumentsTest::cancelledDialogChangesNothing()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    f.click("BtnAddDocument"); // no chosen file: the dialog is cancelled
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("chooseFile")).size(), 1);
    // The dialog is the only thing shown: a cancelled choice raises no message.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(QDir(f.reg.documentsPath()).isEmpty());
    QCOMPARE(documentRows(f), 0);
}

void DocumentsTest::removeAsksWithFullPath_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("selectedRow"); // -1: none selected, the first row is offered
    QTest::newRow("yes, first row unselected") << true << -1;
    QTest::newRow("yes, second row selected") << true << 1;
    // Cancel with the second row selected: the question names two.pdf and nothing is removed.
    QTest::newRow("cancel") << false << 1;
}

void DocumentsTest::removeAsksWithFullPath()
{
    QFETCH(bool, answer);
    QFETCH(int, selectedRow);
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const QStringList paths = {writeFile(f.reg.documentsPath(), QStringLiteral("one.pdf"), "1"),
                               writeFile(f.reg.documentsPath(), QStringLiteral("two.pdf"), "2")};
    for (const QString& path : paths)
        f.reg.insert(QStringLiteral("Documents"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), path}});
    f.open();
    f.select(id);
    if (selectedRow >= 0)
        grid(f)->selectRow(selectedRow);
    f.dialogs->answers = {answer};
    f.click("BtnRemoveDocument");
    // qMax maps -1 to row 0, the row offered when nothing is selected.
    const QString offered = paths.at(qMax(selectedRow, 0));
    QCOMPARE(
        f.dialogs->textsOf(QStringLiteral("confirm")),
        QStringList{QStringLiteral("Do you want to REMOVE the current document %1?").arg(offered)});
    // Yes removes exactly the offered row.
    QCOMPARE(documentRows(f), answer ? 1 : 2);
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(),
             QStringLiteral("Documents Located: %1").arg(answer ? 1 : 2));
    QCOMPARE(f.reg
                 .scalar(QStringLiteral("select count(*) from Documents where Document_Name = :p"),
                         {{QStringLiteral("p"), offered}})
                 .toInt(),
             answer ? 0 : 1);
    QVERIFY(QFile::exists(offered)); // the file itself is never deleted
}

void DocumentsTest::removeWithEmptyGridDoesNothing()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    f.click("BtnRemoveDocument");
    // With no document rows there is nothing to ask about, so no dialog appears at all.
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DocumentsTest::doubleClickOpensExistingFileOnly()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const QString present = writeFile(f.reg.documentsPath(), QStringLiteral("here.pdf"), "1");
    // gone.pdf gets a row but no file.
    const QString gone = QDir(f.reg.documentsPath()).filePath(QStringLiteral("gone.pdf"));
    for (const QString& path : {present, gone})
        f.reg.insert(QStringLiteral("Documents"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), path}});
    f.open();
    f.select(id);
    QTableView* view = grid(f);
    for (int row : {0, 1}) {
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Only the existing file reaches the open call and nothing else is shown: a missing file is
    // skipped silently.
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("open")), QStringList{present});
    QCOMPARE(f.dialogs->shown.size(), 1);
}

void DocumentsTest::doubleClickOpensOnlyPlainDocuments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");  // to the question for a file outside the folder
    QTest::addColumn<QString>("outcome"); // open, refused, asked-open, asked-not-opened
    QTest::newRow("document") << "pdf"
                              << ""
                              << "open";
    // A script with a shebang and the owner's execute bit.
    QTest::newRow("executable script") << "script"
                                       << ""
                                       << "refused";
    // A shebang alone is refused, even under a .txt name and without an execute bit.
    QTest::newRow("script without execute bit") << "shebang"
                                                << ""
                                                << "refused";
    // A launcher file is refused even though no bit marks it executable.
    QTest::newRow("desktop launcher") << "desktop"
                                      << ""
                                      << "refused";
    // A .pdf name does not help a file that has an execute bit set.
    QTest::newRow("any executable file") << "exec-pdf"
                                         << ""
                                         << "refused";
    QTest::newRow("folder") << "folder"
                            << ""
                            << "refused";
    // A link with a .pdf name is judged by its target, a folder.
    QTest::newRow("link to a folder") << "folder-link"
                                      << ""
                                      << "refused";
    // A plain file outside the documents folder asks first, and opens only on yes.
    QTest::newRow("outside, answered Yes") << "outside"
                                           << "yes"
                                           << "asked-open";
    QTest::newRow("outside, answered Cancel") << "outside"
                                              << "cancel"
                                              << "asked-not-opened";
}

void DocumentsTest::doubleClickOpensOnlyPlainDocuments()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const QString docs = f.reg.documentsPath();
    QString path;
    if (kind == QLatin1String("pdf")) {
        path = writeFile(docs, QStringLiteral("will.pdf"), "%PDF");
    } else if (kind == QLatin1String("script")) {
        path = writeFile(docs, QStringLiteral("run.sh"), "#!/bin/sh\ntouch /tmp/x\n");
        // Only the owner's execute bit is added.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    } else if (kind == QLatin1String("shebang")) {
        path = writeFile(docs, QStringLiteral("notes.txt"), "#!/bin/sh\ntouch /tmp/x\n");
    } else if (kind == QLatin1String("desktop")) {
        path = writeFile(docs, QStringLiteral("open.desktop"),
                         "[Desktop Entry]\nType=Application\nExec=touch /tmp/x\n");
    } else if (kind == QLatin1String("exec-pdf")) {
        // Binary contents under a .pdf name, with the execute bit for others only.
        path = writeFile(docs, QStringLiteral("scan.pdf"),
                         "\x7f"
                         "ELF");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOther);
    } else if (kind == QLatin1String("folder")) {
        path = QDir(docs).filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("folder-link")) {
        path = QDir(docs).filePath(QStringLiteral("elsewhere.pdf"));
        // Links to m_sources, a folder outside the documents folder.
        QVERIFY(QFile::link(m_sources.path(), path));
    } else {
        // Any other kind is a plain file outside the documents folder.
        path = writeFile(m_sources.filePath(QStringLiteral("outside")), QStringLiteral("o.pdf"),
                         "%PDF");
    }
    f.reg.insert(QStringLiteral("Documents"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), path}});
    f.open();
    f.select(id);
    // Any answer other than "yes", the empty one included, queues false.
    f.dialogs->answers = {answer == QLatin1String("yes")};
    doubleClickRow(f, 0);
    // "open" and "asked-open" both expect the path handed to the open call; the other outcomes
    // expect no call.
    const bool opened = outcome == QLatin1String("open") || outcome == QLatin1String("asked-open");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("open")),
             opened ? QStringList{path} : QStringList());
    const QStringList questions = f.dialogs->textsOf(QStringLiteral("confirm"));
    // Only the "asked" outcomes show a confirm question, and it must name the path.
    QCOMPARE(questions.size(), outcome.startsWith(QLatin1String("asked")) ? 1 : 0);
    if (!questions.isEmpty())
        QVERIFY2(questions.first().contains(path), qPrintable(questions.first()));
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    // A refusal is one inform message naming the native path and saying it was not opened.
    QCOMPARE(messages.size(), outcome == QLatin1String("refused") ? 1 : 0);
    if (!messages.isEmpty())
        QVERIFY2(messages.first().startsWith(QLatin1String("Kivaro: ")) &&
                     messages.first().contains(QDir::toNativeSeparators(path)) &&
                     messages.first().contains(QLatin1String("not opened")),
                 qPrintable(messages.first()));
}

// The desktop finding no program for the file is said, naming it; a file that is gone stays silent.
void DocumentsTest::noProgramToOpenIsSaid()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const QString present = writeFile(f.reg.documentsPath(), QStringLiteral("plan.dwg"), "1");
    const QString gone = QDir(f.reg.documentsPath()).filePath(QStringLiteral("gone.dwg"));
    for (const QString& path : {present, gone})
        f.reg.insert(QStringLiteral("Documents"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), path}});
    f.open();
    f.select(id);
    // With this false the fake desktop reports that no program opens the file.
    f.dialogs->desktopOpens = false;
    doubleClickRow(f, 0);
    doubleClickRow(f, 1);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("open")), QStringList{present});
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro: No program on this computer opens %1.")
                             .arg(QDir::toNativeSeparators(present))});
    // Two dialogs in all, the open attempt and the message; the missing file adds neither.
    QCOMPARE(f.dialogs->shown.size(), 2);
}

void DocumentsTest::documentsSettingMustBeFullPath_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("empty") << "";
    QTest::newRow("relative") << "Documents";
    // A lone dot is relative too.
    QTest::newRow("dot") << ".";
}

void DocumentsTest::documentsSettingMustBeFullPath()
{
    QFETCH(QString, setting);
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    Permissions.Documents = setting;
    // The working folder is where a relative setting would put the copy.
    QTemporaryDir working;
    const QString previous = QDir::currentPath();
    // The working folder holds an empty Documents subfolder, so a relative setting would find a
    // real folder there.
    QVERIFY(QDir::setCurrent(working.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("Documents")));
    // The guard restores the working folder even when a check fails and returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    f.select(id);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("rel")), QStringLiteral("will.pdf"), "WILL")};
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro: The Documents setting \"%1\" is not a full folder "
                                        "path; nothing was attached.")
                             .arg(setting)});
    QCOMPARE(documentRows(f), 0);
    // The working folder and its Documents stay empty, proving the relative setting was never used
    // as a path.
    QCOMPARE(folderEntries(working.path()), QStringList{QStringLiteral("Documents")});
    QCOMPARE(folderEntries(working.filePath(QStringLiteral("Documents"))), QStringList());
}

void DocumentsTest::copiesAreForTheOwnerOnly()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    const QString source =
        writeFile(m_sources.filePath(QStringLiteral("perm")), QStringLiteral("open.pdf"), "x");
    // Group and other bits on the source must not carry over to the copy.
    QVERIFY(QFile::setPermissions(source, QFile::permissions(source) | QFile::ReadGroup |
                                              QFile::ReadOther | QFile::WriteGroup));
    f.dialogs->chosenFiles = {source};
    f.click("BtnAddDocument");
    const QString target = QDir(f.reg.documentsPath()).filePath(QStringLiteral("open.pdf"));
    QCOMPARE(contentOf(target), QByteArray("x"));
    // ExeOwner is included as well: the copy must not be executable even by its owner.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                      QFile::ExeOwner;
    QCOMPARE(QFile::permissions(target) & others, QFile::Permissions());
    // Only the final name remains; no temporary copy is left.
    QCOMPARE(folderEntries(f.reg.documentsPath()), QStringList{QStringLiteral("open.pdf")});
}

// Until its row is committed the copy has a hidden temporary name: a crash then leaves nothing
// that blocks the name, and a refused row takes the copy with it.
void DocumentsTest::copyKeepsTemporaryNameUntilRowIsCommitted()
{
    if (TestRegister::onServer())
        QSKIP("the moment of waiting for another writer is seen on a register file only");
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    const QString source =
        writeFile(m_sources.filePath(QStringLiteral("tmp")), QStringLiteral("deed.pdf"), "DEED");
    std::optional<QStringList> atCommit;
    {
        // Holds a write transaction on the register file, so the attach has to wait; the braces
        // end both the lock and the watcher before the retry below.
        RegisterLock other(f.reg.databasePath(), QStringLiteral("BEGIN IMMEDIATE"));
        // Snapshot of the documents folder taken at the moment the window starts waiting.
        AtLockWait seen([&] { atCommit = folderEntries(f.reg.documentsPath()); });
        f.dialogs->chosenFiles = {source};
        f.click("BtnAddDocument");
    }
    // The copy may have no name at all yet (an unnamed temporary file where the system offers
    // one); if it has one, it is a temporary one.
    QVERIFY(atCommit);
    // Every entry seen then must be a temporary name; an empty snapshot passes as well.
    for (const QString& entry : *atCommit)
        QVERIFY2(PrivateFiles::isTemporaryName(entry), qPrintable(entry));
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    // The wait ends in refusal with a fixed message, and nothing is saved.
    QVERIFY2(messages.first().startsWith(QLatin1String("Kivaro Error: Another program is writing "
                                                       "the register; nothing was saved.")),
             qPrintable(messages.first()));
    QCOMPARE(documentRows(f), 0);
    // The refused row took its temporary copy with it.
    QCOMPARE(folderEntries(f.reg.documentsPath()), QStringList());

    // With the lock gone, the same file attaches normally and takes its final name.
    f.dialogs->clear();
    f.dialogs->chosenFiles = {source};
    f.click("BtnAddDocument");
    QVERIFY(f.dialogs->textsOf(QStringLiteral("inform")).isEmpty());
    QCOMPARE(documentRows(f), 1);
    QCOMPARE(folderEntries(f.reg.documentsPath()), QStringList{QStringLiteral("deed.pdf")});
}

void DocumentsTest::renameFailureAfterCommitIsSaid()
{
    if (TestRegister::onServer())
        QSKIP("the moment of waiting for another writer is seen on a register file only");
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    const QString target =
        QDir::toNativeSeparators(QDir(f.reg.documentsPath()).filePath(QStringLiteral("deed.pdf")));
    // Not scoped in a block, because the watcher releases it from inside the wait.
    RegisterLock other(f.reg.databasePath(), QStringLiteral("BEGIN IMMEDIATE"));
    // While the row waits, another file takes the name; then the lock goes and the row commits.
    AtLockWait interloper([&] {
        // Another file takes deed.pdf while the row waits; releasing the lock then lets the commit
        // go ahead.
        writeFile(f.reg.documentsPath(), QStringLiteral("deed.pdf"), "OTHER");
        other.release();
    });
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("ren")), QStringLiteral("deed.pdf"), "DEED")};
    f.click("BtnAddDocument");
    // The row records the final name even though another file now holds it.
    QCOMPARE(f.reg.scalar(QStringLiteral("select Document_Name from Documents")).toString(),
             target);
    const QStringList errors = f.dialogs->textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("was recorded as ") + target),
             qPrintable(errors.first()));
    // The other file is not overwritten by the rename.
    QCOMPARE(contentOf(target), QByteArray("OTHER"));
    // The copy is kept under its temporary name, which the message gives.
    QStringList kept = folderEntries(f.reg.documentsPath());
    // Removing deed.pdf leaves exactly one entry, the copy kept under its temporary name.
    kept.removeOne(QStringLiteral("deed.pdf"));
    QCOMPARE(kept.size(), 1);
    QVERIFY(errors.first().contains(kept.first()));
    QCOMPARE(contentOf(QDir(f.reg.documentsPath()).filePath(kept.first())), QByteArray("DEED"));
}

void DocumentsTest::fullDiskIsSaidAsSuch()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    const QString source = writeFile(m_sources.filePath(QStringLiteral("big")),
                                     QStringLiteral("big.pdf"), QByteArray(256 * 1024, 'x'));
    f.dialogs->chosenFiles = {source};
#ifdef Q_OS_LINUX
    // A documents folder on a small disk of its own, where that can be mounted; otherwise the
    // file-size limit refuses the write as a full disk would.
    QTemporaryDir small;
    const bool mounted =
        ::mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", 0, "size=64k") == 0;
    // The guard unmounts only what was mounted, even when a check returns early.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount(QFile::encodeName(small.path()).constData());
    });
    if (mounted) {
        Permissions.Documents = small.path();
        f.click("BtnAddDocument");
    } else {
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it
        // makes the write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit is lowered, to 16 KiB, so it can be raised back afterwards.
        limited.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
        f.click("BtnAddDocument");
        setrlimit(RLIMIT_FSIZE, &previous);
    }
    const QStringList errors = f.dialogs->textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    // The message must not be the generic path error and must say nothing was attached.
    QVERIFY2(errors.first() != QLatin1String("Kivaro: Incorrect path") &&
                 errors.first().contains(QLatin1String("nothing was attached")),
             qPrintable(errors.first()));
    if (mounted)
        QVERIFY2(errors.first().contains(QLatin1String("is full")), qPrintable(errors.first()));
    QCOMPARE(documentRows(f), 0);
    // In either branch the documents folder in use must be left empty, with no partial copy.
    QCOMPARE(folderEntries(Permissions.Documents), QStringList());
#else
    QSKIP("needs a small disk or a file-size limit");
#endif
}

void DocumentsTest::dialogStartsBesideTheDocumentsFolder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("folder");
    // The start folder is everything before the last separator: C:\Files\Docs gives C:\Files.
    QTest::newRow("no trailing backslash") << "C:\\Files\\Docs"
                                           << "C:\\Files";
    // Cut at the last separator, a trailing backslash leaves the whole folder.
    QTest::newRow("trailing backslash") << "C:\\Files\\Docs\\"
                                        << "C:\\Files\\Docs";
    QTest::newRow("drive root") << "C:\\Docs"
                                << "C:\\";
    // A share keeps both of its leading backslashes.
    QTest::newRow("network share") << "\\\\server\\Docs"
                                   << "\\\\server";
    // No separator gives an empty start folder.
    QTest::newRow("no separator") << "Docs"
                                  << "";
    QTest::newRow("unix folder") << "/srv/kivaro/Documents"
                                 << "/srv/kivaro";
    // Under the root, the slash itself is the start folder.
    QTest::newRow("unix root") << "/Documents"
                               << "/";
}

void DocumentsTest::dialogStartsBesideTheDocumentsFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, folder);
    // The static helper is checked first, then the file dialog must really open in that folder.
    QCOMPARE(TfrmMainForm::documentsDialogFolder(setting), folder);
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    Permissions.Documents = setting;
    f.select(id);
    // No chosen file is queued, so the dialog is cancelled and only its start folder matters.
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->initialFolders, QStringList{folder});
}

int main(int argc, char** argv)
{
    // Runs under the program's own application object, then hands argv to QTest::qExec so test
    // selection options still work.
    KivaroApplication app(argc, argv);
    DocumentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documents.moc"
