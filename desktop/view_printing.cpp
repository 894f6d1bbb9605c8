// Printing a view: the zoomed picture (device pixels of the view become printer dots) is cut
// into pages of the printer's printable area, row by row, each drawn by the view's renderer.
#include "desktop/view_printing.h"

#include "desktop/view_renderer.h"
#include "desktop/view_widget.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <optional>

namespace rastovec::desktop {

namespace {

// The page layout chosen in Print Setup, used by every later print and preview. A value, so
// nothing of the printing system outlives the application.
std::optional<QPageLayout>& ChosenLayout() {
    static std::optional<QPageLayout> layout;
    return layout;
}

void ApplyChosenLayout(QPrinter& printer) {
    if (ChosenLayout()) printer.setPageLayout(*ChosenLayout());
}

// Prints every page; false when the printer cannot be painted on.
bool PrintPages(ViewWidget& view, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QSize page = printer.pageRect(QPrinter::DevicePixel).size().toSize();
    const bool printed = DrawPages(view.Renderer(), view.View(), painter, page, [&printer] { return printer.newPage(); });
    return painter.end() && printed;
}

}  // namespace

std::vector<QRect> PageAreas(const app::CRastoView& view, QSize page) {
    std::vector<QRect> areas;
    if (page.width() <= 0 || page.height() <= 0) return areas;
    const QSize total(view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy);
    const int columns = std::max(1, (total.width() + page.width() - 1) / page.width());
    const int rows = std::max(1, (total.height() + page.height() - 1) / page.height());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) areas.emplace_back(QPoint(c * page.width(), r * page.height()), page);
    return areas;
}

bool DrawPages(ViewRenderer& renderer, const app::CRastoView& view, QPainter& painter, QSize page,
               const std::function<bool()>& newPage) {
    const std::vector<QRect> areas = PageAreas(view, page);
    if (areas.empty()) return false;
    for (size_t i = 0; i < areas.size(); ++i) {
        if (i > 0 && !newPage()) return false;
        renderer.Draw(painter, areas[i]);
    }
    return true;
}

bool PrintView(ViewWidget& view, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return PrintPages(view, printer);
}

void PrintPreviewView(ViewWidget& view, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&view](QPrinter* target) { PrintPages(view, *target); });
    dialog.exec();
}

void PrintSetup(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted) ChosenLayout() = printer.pageLayout();
}

bool PrintViewToFile(ViewWidget& view, const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return PrintPages(view, printer);
}

}  // namespace rastovec::desktop
