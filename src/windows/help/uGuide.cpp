#include "uGuide.h"

#include "ScreenFit.h"
#include "ui_uGuide.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <vector>

namespace {
const QUrl GuideAddress(QStringLiteral("qrc:/guide/guide.md"));

constexpr GuideWindowSection WindowSections[] = {
    {"TfrmMainForm", "the-main-window"},
    {"TfrmNonMembers", "non-members"},
    {"TfrmDeletions", "bring-a-removed-member-back"},
    {"TfrmHistory", "history"},
    {"TfrmPrintReports", "printouts"},
    {"QPrintPreviewDialog", "the-preview"},
    {"TfrmLabelOptions", "labels"},
    {"TfrmDues", "dues"},
    {"TfrmDuesPrint", "dues-printouts"},
    {"TfrmCollectDues", "collect-dues"},
    {"TfrmRecordDeath", "record-a-death"},
    {"TfrmClaims", "claims"},
    {"TfrmLetterTemplates", "letter-texts"},
    {"TfrmCollectAssessment", "collect-an-assessment"},
    {"TfrmEmailList", "assessments"},
    {"TfrmLoseStanding", "lost-standing"},
    {"TfrmReinstate", "lost-standing"},
};

QPointer<TfrmGuide>& openGuide()
{
    static QPointer<TfrmGuide> guide;
    return guide;
}

// A picture named in the guide, as a file of the program's resources.
QString resourceFile(const QString& pictureName)
{
    return QLatin1Char(':') + GuideAddress.resolved(QUrl(pictureName)).path();
}

template <typename Visit> void forEachPicture(const QTextDocument& document, Visit visit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto piece = block.begin(); !piece.atEnd(); ++piece)
            if (piece.fragment().charFormat().isImageFormat())
                visit(piece.fragment());
}

// The picture as wide as given, in pixels of the screen: the text browser would draw a picture
// narrower than taken without smoothing, which leaves its small print hard to read.
QImage shownAt(const QImage& taken, int width, qreal pixelRatio)
{
    if (width >= taken.width())
        return taken;
    QImage shown = taken.scaledToWidth(qRound(width * pixelRatio), Qt::SmoothTransformation);
    shown.setDevicePixelRatio(pixelRatio);
    return shown;
}

// A modal window blocks input to every other window but those standing over it.
void standOverModalWindow(QWidget& guide)
{
    const QWidget* modal = QApplication::activeModalWidget();
    guide.windowHandle()->setTransientParent(modal && modal != &guide ? modal->windowHandle()
                                                                      : nullptr);
}
} // namespace

TfrmGuide::TfrmGuide(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmGuide)
{
    ui->setupUi(this);
    fitToScreen(*this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ui->GuideText->setSource(GuideAddress, QTextDocument::MarkdownResource);
    anchorHeadings();
    ui->GuideText->viewport()->installEventFilter(this);
    // The guide is read once: following a link within it moves to the heading, so that what
    // was added to the text on reading (anchors, fitted pictures) stays.
    connect(ui->GuideText, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { showSection(link.fragment()); });
    connect(ui->BtnContents, &QPushButton::clicked, this, [this] { showSection({}); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::close);
    ui->GuideText->setFocus();
}

TfrmGuide::~TfrmGuide()
{
    delete ui;
}

QString TfrmGuide::anchorOf(const QString& heading)
{
    QString anchor;
    for (const QChar c : heading.trimmed().toLower())
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c.isSpace())
            anchor += QLatin1Char('-');
    return anchor;
}

void TfrmGuide::showSection(const QString& section)
{
    if (section.isEmpty())
        ui->GuideText->verticalScrollBar()->setValue(0);
    else
        ui->GuideText->scrollToAnchor(section);
}

QStringList TfrmGuide::sections() const
{
    QStringList anchors;
    for (QTextBlock block = ui->GuideText->document()->begin(); block.isValid();
         block = block.next())
        if (block.blockFormat().headingLevel() > 0)
            anchors << anchorOf(block.text());
    return anchors;
}

QStringList TfrmGuide::pictureFiles() const
{
    QStringList files;
    forEachPicture(*ui->GuideText->document(), [&](const QTextFragment& picture) {
        files << resourceFile(picture.charFormat().toImageFormat().name());
    });
    return files;
}

// Qt's Markdown reader gives headings no anchors; links within the guide and the sections that
// F1 opens need them.
void TfrmGuide::anchorHeadings()
{
    QTextCursor cursor(ui->GuideText->document());
    for (QTextBlock block = ui->GuideText->document()->begin(); block.isValid();
         block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames({anchorOf(block.text())});
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(anchor);
    }
}

// A picture wider than the text is shown narrower, in proportion and smoothly scaled, so that the
// text never scrolls sideways; one that fits is shown as taken.
void TfrmGuide::fitPictures()
{
    QTextDocument& document = *ui->GuideText->document();
    const int room = ui->GuideText->viewport()->width() - int(2 * document.documentMargin()) - 8;
    if (room <= 0)
        return;
    struct Fitted
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Fitted> changes;
    forEachPicture(document, [&](const QTextFragment& picture) {
        QTextImageFormat format = picture.charFormat().toImageFormat();
        const QImage taken(resourceFile(format.name()));
        if (taken.isNull())
            return;
        const int width = qMin(taken.width(), room);
        if (qRound(format.width()) == width)
            return;
        document.addResource(QTextDocument::ImageResource,
                             GuideAddress.resolved(QUrl(format.name())),
                             shownAt(taken, width, devicePixelRatioF()));
        format.setWidth(width);
        format.setHeight(qreal(taken.height()) * width / taken.width());
        changes.push_back({picture.position(), picture.length(), format});
    });
    QTextCursor cursor(&document);
    for (const Fitted& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

bool TfrmGuide::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->GuideText->viewport() && event->type() == QEvent::Resize)
        fitPictures();
    return QDialog::eventFilter(watched, event);
}

std::span<const GuideWindowSection> guideWindowSections()
{
    return WindowSections;
}

QString guideSectionFor(const QWidget* window)
{
    for (const QWidget* shown = window ? window->window() : nullptr; shown;
         shown = shown->parentWidget() ? shown->parentWidget()->window() : nullptr)
        for (const GuideWindowSection& entry : WindowSections)
            if (shown->objectName() == QLatin1String(entry.window) ||
                qstrcmp(shown->metaObject()->className(), entry.window) == 0)
                return QLatin1String(entry.section);
    return {};
}

void showGuide(const QString& section)
{
    QPointer<TfrmGuide>& guide = openGuide();
    if (!guide) {
        guide = new TfrmGuide;
        guide->setAttribute(Qt::WA_DeleteOnClose);
        // The program ends when the main window closes, the guide open or not.
        guide->setAttribute(Qt::WA_QuitOnClose, false);
    }
    guide->show();
    standOverModalWindow(*guide);
    guide->raise();
    guide->activateWindow();
    // Shown first, so that the section is placed in the text as wide as the window shows it.
    guide->showSection(section);
}

void closeGuide()
{
    delete openGuide().data();
}
