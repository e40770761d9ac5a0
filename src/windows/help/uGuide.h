#pragma once

#include <QDialog>
#include <QStringList>
#include <span>

namespace Ui {
class TfrmGuide;
}

// The user's guide: the everyday tasks step by step, each with a picture of its window, kept in
// the program as Markdown and shown by Qt's own text browser. Each heading can be reached by the
// anchor a Markdown link names it by: its words in lower case joined by hyphens, without
// punctuation ("A shared register (PostgreSQL)" is "a-shared-register-postgresql").
class TfrmGuide : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGuide(QWidget* parent = nullptr);
    ~TfrmGuide() override;

    // The section with this anchor at the top of the text; the guide's beginning when empty.
    void showSection(const QString& section);
    // The anchors of the headings, in order.
    QStringList sections() const;
    // The resource file of each picture the guide shows, in order.
    QStringList pictureFiles() const;

    static QString anchorOf(const QString& heading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void anchorHeadings();
    void fitPictures();

    Ui::TfrmGuide* ui;
};

// A window with a section of the guide of its own: its objectName, or its class for Qt's own
// windows, and the section's anchor.
struct GuideWindowSection
{
    const char* window;
    const char* section;
};
std::span<const GuideWindowSection> guideWindowSections();

// The section for the window in use: its own, else that of the window it was opened from; empty
// (the guide's beginning) when none of them has one.
QString guideSectionFor(const QWidget* window);

// Opens the guide at the section, or brings the open one forward there. It is not modal: it
// stays open beside the other windows, and one opened while a modal window waits stands over
// that window, so that it can be read and scrolled.
void showGuide(const QString& section);
// Closes the guide if it is open.
void closeGuide();
