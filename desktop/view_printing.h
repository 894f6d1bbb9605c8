// Printing a view: the print dialog, print preview and page set-up, and printing into a PDF
// file. Each page is drawn by the view's renderer, as the window draws: fitted to the page, or
// with one picture pixel to m_fZoom printer dots.
#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace rastovec::app {
class CRastoView;
}

namespace rastovec::desktop {

class ViewRenderer;
class ViewWidget;

// How the view is laid on the paper: the whole of it scaled to the largest size the printable
// area holds, centred on one page; or one view pixel to one printer dot, cut into as many pages
// as it takes.
enum class PrintScale { FitToPage, OneToOne };
// The scale of every print and preview: Fit to Page until the user picks the other in the print
// dialog's "Scale" tab or the preview's tool bar, then that one for the rest of the session.
PrintScale ChosenPrintScale();
void SetPrintScale(PrintScale scale);

bool PrintView(ViewWidget& view, QWidget* parent);          // 57607 print dialog + print
void PrintPreviewView(ViewWidget& view, QWidget* parent);   // 57609
void PrintSetup(QWidget* parent);                           // 57606 page set-up
bool PrintViewToFile(ViewWidget& view, const QString& pdfPath, PrintScale scale);  // for tests

// Where the whole view of size `total` lies on a page of size `page` when fitted: the largest
// rectangle of the view's proportions inside the page, centred; empty when either has no size.
QRectF FittedArea(QSize total, QSize page);

// The view rectangles of the pages, row by row, left to right: the view's whole scroll size cut
// into pieces of the page's size (one page at least).
std::vector<QRect> PageAreas(const app::CRastoView& view, QSize page);
// Draws every page of the view onto `painter`, each page's area at the painter's origin; between
// two pages `newPage` turns to the next one (false stops the printing). Fitted, the view is one
// page, drawn into its FittedArea. False when the page has no size or a new page could not be
// had.
bool DrawPages(ViewRenderer& renderer, const app::CRastoView& view, QPainter& painter, QSize page,
               const std::function<bool()>& newPage, PrintScale scale = PrintScale::OneToOne);

}  // namespace rastovec::desktop
