/*
 * Drives the main window's document buttons and grid through MainFormFixture. Each test checks the
 * copy in the documents folder, the Documents rows, the count label and the dialogs recorded.
 * Every test builds its own fixture, so no register, settings or dialog script carries over
 * between tests. Source files are written under m_sources, which lasts as long as the test object,
 * and each test uses its own subfolder so the same file name can come from two places. The _data
 * slots make their test run once per row.
 */
#include "ErrorHandler.h"
#include "MainFormFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QString writeFile(const QString& folder, const QString& name, const QByteArray& content)
{
    // The folder is created first. The QFile destructor closes the file on return, so the content
    // is on disk before the path is used.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int documentRows(const MainFormFixture& f)
{
    // Counts rows for all members, not only the selected one.
    return f.reg.scalar(QStringLiteral("select count(*) from Documents")).toInt();
}

QTableView* grid(const MainFormFixture& f)
{
    return f.get<QTableView>("rDBDocumentGrid");
}
} // namespace

class DocumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachCopiesAndRecords();
    void sameNameIsRefused();
    void fileAlreadyInTheFolderIsRefused();
    void failedCopyWritesNoRow();
    void failedInsertRemovesTheCopy();
    void newMemberMustBeSavedFirst();
    void cancelledDialogChangesNothing();
    void removeAsksWithFullPath_data();
    void removeAsksWithFullPath();
    void removeWithEmptyGridDoesNothing();
    void doubleClickOpensExistingFileOnly();
    void dialogStartsBesideTheDocumentsFolder_data();
    void dialogStartsBesideTheDocumentsFolder();

private:
    QTemporaryDir m_sources;
};

void DocumentsTest::attachCopiesAndRecords()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("scan")), QStringLiteral("will.pdf"), "WILL")};
    f.click("BtnAddDocument");
    // The stored name is the documents path plus the file name, in native separators.
    const QString target =
        QDir::toNativeSeparators(QDir(f.reg.documentsPath()).filePath(QStringLiteral("will.pdf")));
    QCOMPARE(contentOf(target), QByteArray("WILL"));
    QCOMPARE(
        f.reg.scalar(QStringLiteral("select Document_Name from Documents where ID = %1").arg(id))
            .toString(),
        target);
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 1"));
    // Column 2 of the grid shows the stored path.
    QCOMPARE(grid(f)->model()->index(0, 2).data().toString(), target);
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")), QStringList());
}

void DocumentsTest::sameNameIsRefused()
{
    MainFormFixture f;
    const int first = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const int second = f.reg.addMember(QStringLiteral("Brown"), QStringLiteral("Ann"));
    f.open();
    f.select(first);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("a")), QStringLiteral("same.txt"), "first")};
    f.click("BtnAddDocument");
    // The second member's file has the same name but different content.
    f.select(second);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("b")), QStringLiteral("same.txt"), "second")};
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro: File already exists!")});
    // The first copy keeps its content.
    QCOMPARE(contentOf(QDir(f.reg.documentsPath()).filePath(QStringLiteral("same.txt"))),
             QByteArray("first"));
    QCOMPARE(documentRows(f), 1);
    // Only the first member's row exists, and the label counts for the selected second member, so
    // it shows 0.
    QCOMPARE(f.get<QLabel>("sLabelDocuments")->text(), QStringLiteral("Documents Located: 0"));
}

void DocumentsTest::fileAlreadyInTheFolderIsRefused()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    f.select(id);
    // The source already sits in the documents folder, so copying it there is refused just like a
    // name clash.
    f.dialogs->chosenFiles = {writeFile(f.reg.documentsPath(), QStringLiteral("inside.txt"), "x")};
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro: File already exists!")});
    QCOMPARE(documentRows(f), 0);
}

void DocumentsTest::failedCopyWritesNoRow()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    // The folder is removed after open, so the copy has nowhere to go and the folder must not be
    // created again.
    QVERIFY(QDir(f.reg.documentsPath()).removeRecursively());
    f.select(id);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("c")), QStringLiteral("lost.txt"), "x")};
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("error")),
             QStringList{QStringLiteral("Kivaro: Incorrect path")});
    QCOMPARE(documentRows(f), 0);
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
    // Setting this after open points the form at the deep folder.
    Permissions.Documents = deep;
    f.select(id);
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("d")), QStringLiteral("long-name.pdf"), "x")};
    f.click("BtnAddDocument");
    const QStringList messages = f.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("Kivaro Error: ")) &&
                 messages.first().contains(QLatin1String("Document_Name longer than 255")),
             qPrintable(messages.first()));
    // The copy made before the insert failed must be gone.
    QVERIFY(!QFile::exists(QDir(deep).filePath(QStringLiteral("long-name.pdf"))));
    QCOMPARE(documentRows(f), 0);
}

void DocumentsTest::newMemberMustBeSavedFirst()
{
    MainFormFixture f;
    f.open();
    // BtnAdd starts an unsaved member, so the file dialog must never open.
    f.click("BtnAdd");
    f.dialogs->chosenFiles = {
        writeFile(m_sources.filePath(QStringLiteral("e")), QStringLiteral("new.txt"), "x")};
    f.click("BtnAddDocument");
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
    // The cancelled file dialog is the only dialog recorded.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(QDir(f.reg.documentsPath()).isEmpty());
    QCOMPARE(documentRows(f), 0);
}

void DocumentsTest::removeAsksWithFullPath_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("selectedRow"); // -1: none selected, the first row is offered
    // A selectedRow of -1 makes qMax pick row 0 below.
    QTest::newRow("yes, first row unselected") << true << -1;
    QTest::newRow("yes, second row selected") << true << 1;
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
    // qMax(-1, 0) is 0, so the first path is offered when no row is selected.
    const QString offered = paths.at(qMax(selectedRow, 0));
    QCOMPARE(
        f.dialogs->textsOf(QStringLiteral("confirm")),
        QStringList{QStringLiteral("Do you want to REMOVE the current document %1?").arg(offered)});
    // Yes leaves one of the two rows and Cancel keeps both; the label follows the same count.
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
    // With no documents, no confirmation or other dialog appears.
    QVERIFY(f.dialogs->shown.isEmpty());
}

void DocumentsTest::doubleClickOpensExistingFileOnly()
{
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    const QString present = writeFile(f.reg.documentsPath(), QStringLiteral("here.pdf"), "1");
    // This path gets a row but no file on disk.
    const QString gone = QDir(f.reg.documentsPath()).filePath(QStringLiteral("gone.pdf"));
    for (const QString& path : {present, gone})
        f.reg.insert(QStringLiteral("Documents"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("Document_Name"), path}});
    f.open();
    f.select(id);
    QTableView* view = grid(f);
    for (int row : {0, 1}) {
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        // The single click selects the cell before the double click opens it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QCOMPARE(f.dialogs->textsOf(QStringLiteral("open")), QStringList{present});
    // The missing file shows no dialog of any kind, so the present file's open is the only entry.
    QCOMPARE(f.dialogs->shown.size(), 1);
}

void DocumentsTest::dialogStartsBesideTheDocumentsFolder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("folder");
    // The expected folder is the setting with its last path part removed. A trailing backslash
    // strips only the separator, a drive root keeps "C:\", and a name without a separator gives an
    // empty folder.
    QTest::newRow("no trailing backslash") << "C:\\Files\\Docs"
                                           << "C:\\Files";
    QTest::newRow("trailing backslash") << "C:\\Files\\Docs\\"
                                        << "C:\\Files\\Docs";
    QTest::newRow("drive root") << "C:\\Docs"
                                << "C:\\";
    QTest::newRow("network share") << "\\\\server\\Docs"
                                   << "\\\\server";
    QTest::newRow("no separator") << "Docs"
                                  << "";
    QTest::newRow("unix folder") << "/srv/kivaro/Documents"
                                 << "/srv/kivaro";
    QTest::newRow("unix root") << "/Documents"
                               << "/";
}

void DocumentsTest::dialogStartsBesideTheDocumentsFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, folder);
    // The static helper is checked directly, and then through the button, where exactly one
    // initial folder must be recorded.
    QCOMPARE(TfrmMainForm::documentsDialogFolder(setting), folder);
    MainFormFixture f;
    const int id = f.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    f.open();
    Permissions.Documents = setting;
    f.select(id);
    f.click("BtnAddDocument");
    QCOMPARE(f.dialogs->initialFolders, QStringList{folder});
}

int main(int argc, char** argv)
{
    // The application object exists before the test object. qExec runs each private slot and
    // returns non-zero when any test fails.
    KivaroApplication app(argc, argv);
    DocumentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documents.moc"
