/*
 * Gives the fixed layout of the certificate-number list in millimetres on letter paper with 10 mm
 * margins. A page header carries the title and three column headings, the master data band prints
 * each row's certificate number, first name and last name, and a page footer prints the date.
 * Expressions in square brackets read fields of the frxDBDataset1 rows named by dataLink, or, as
 * with [Date], a value of the report.
 */
#include "Layouts.h"

using namespace report;

// Every member in certificate-number order, so that members sharing a number print together.
Layout layouts::frxDuplicates()
{
    // The page header is 26 mm high, with the title 2 mm down and the headings at 17 mm; each row
    // takes an 8 mm band holding 5 mm of text 1 mm down; the footer is 6 mm high.
    return Layout{
        .name = QStringLiteral("frxDuplicates"),
        .title = QStringLiteral("Certificate Number List"),
        .paper = letterPortrait(),
        .margins = {10, 10, 10, 10},
        .dataLink = QStringLiteral("frxDBDataset1"),
        .bands =
            {
                {BandKind::PageHeader,
                 "PageHeader1",
                 26,
                 {
                     TextElement{"Memo1", 3, 2, 189, 5, bold(12), Align::Centre,
                                 "Members with Duplicate Certificate Numbers"},
                     TextElement{"Memo2", 7, 17, 25, 5, bold(10), Align::Centre, "Certificate"},
                     TextElement{"Memo3", 57, 17, 25, 5, bold(10), Align::Centre, "First Name"},
                     TextElement{"Memo4", 111, 17, 25, 5, bold(10), Align::Centre, "Last Name"},
                 }},
                {BandKind::MasterData,
                 "MasterData1",
                 8,
                 {
                     TextElement{"certificate", 6, 1, 32, 5, bold(10), Align::Centre,
                                 R"([frxDBDataset1."certificate"])"},
                     TextElement{"first name", 43, 1, 53, 5, bold(10), Align::Centre,
                                 R"([frxDBDataset1."firstname"])"},
                     TextElement{"last name", 98, 1, 53, 5, bold(10), Align::Centre,
                                 R"([frxDBDataset1."lastname"])"},
                 }},
                {BandKind::PageFooter,
                 "PageFooter1",
                 6,
                 {
                     TextElement{"Date", 149, 0, 42, 5, bold(12), Align::Centre, "[Date]"},
                 }},
            },
    };
}
