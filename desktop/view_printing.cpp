// Printing a view: the zoomed picture is fitted to the printer's printable area, or (device
// pixels of the view become printer dots) cut into pages of it, row by row; each drawn by the
// view's renderer.
#include "desktop/view_printing.h"

#include "desktop/view_renderer.h"
#include "desktop/view_widget.h"
#include "res/string_ids.h"
#include "res/string_table.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace rastovec::desktop {

namespace {

// The page layout chosen in Print Setup, used by every later print and preview. A value, so
// nothing of the printing system outlives the application.
std::optional<QPageLayout>& ChosenLayout() {
    // Empty until Print Setup is accepted for the first time; until then ApplyChosenLayout leaves
    // a printer with its own default layout.
    static std::optional<QPageLayout> layout;
    return layout;
}

// Read by PrintView and by each repaint of the preview. PrintViewToFile takes its scale as an
// argument and leaves this one alone.
PrintScale g_printScale = PrintScale::FitToPage;

// Every entry point makes a fresh QPrinter, so the layout has to be put on it again, before a
// dialog is built on that printer.
void ApplyChosenLayout(QPrinter& printer) {
    if (ChosenLayout()) printer.setPageLayout(*ChosenLayout());
}

QString Text(unsigned id) { return QString::fromUtf8(res::LoadString(id)); }

// Prints every page; false when the printer cannot be painted on.
bool PrintPages(ViewWidget& view, QPrinter& printer, PrintScale scale) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Only the size is needed, since the painter's origin already lies at the printable area's
    // corner. It is measured here, after any dialog has closed, so paper or resolution picked
    // there counts.
    const QSize page = printer.pageRect(QPrinter::DevicePixel).size().toSize();
    const bool printed =
        DrawPages(view.Renderer(), view.View(), painter, page, [&printer] { return printer.newPage(); }, scale);
    // end() stands first so that the job is closed even when a page failed; a failure to close it
    // also gives false.
    return painter.end() && printed;
}

// The print dialog's "Scale" tab: the two scales as radio buttons, the chosen one checked.
QWidget* MakeScaleTab(QButtonGroup*& buttons) {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("printScale"));
    tab->setWindowTitle(Text(res::IDS_PRINT_SCALE));  // the tab's caption
    auto* layout = new QVBoxLayout(tab);
    // The group belongs to the tab, so the pointer handed back is good only while the tab lives.
    buttons = new QButtonGroup(tab);
    const std::pair<PrintScale, unsigned> choices[] = {{PrintScale::FitToPage, res::IDS_PRINT_FIT_TO_PAGE},
                                                      {PrintScale::OneToOne, res::IDS_PRINT_ONE_TO_ONE}};
    for (const auto& [scale, text] : choices) {
        auto* button = new QRadioButton(Text(text), tab);
        button->setChecked(scale == g_printScale);
        // The enum value serves as the button's id, which PrintView casts back from checkedId().
        buttons->addButton(button, static_cast<int>(scale));
        layout->addWidget(button);
    }
    layout->addStretch();
    return tab;
}

}  // namespace

PrintScale ChosenPrintScale() { return g_printScale; }
void SetPrintScale(PrintScale scale) { g_printScale = scale; }

// The smaller of the two ratios wins, so neither side overflows; a small view is enlarged. A 2000
// x 1000 view on a 1000 x 1000 page gives s = min(0.5, 1) = 0.5, so 1000 x 500 placed at (0, 250).
QRectF FittedArea(QSize total, QSize page) {
    if (total.isEmpty() || page.isEmpty()) return {};
    const double s = std::min(static_cast<double>(page.width()) / total.width(),
                              static_cast<double>(page.height()) / total.height());
    const QSizeF fitted(total.width() * s, total.height() * s);
    return {QPointF((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2), fitted};
}

std::vector<QRect> PageAreas(const app::CRastoView& view, QSize page) {
    std::vector<QRect> areas;
    if (page.width() <= 0 || page.height() <= 0) return areas;
    const QSize total(view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy);
    // Division rounded up: 2500 view pixels on pages 1000 wide give 3499 / 1000 = 3 columns, and
    // 2000 give exactly 2. The areas keep the full page size, so the last ones may reach past the
    // view; the renderer cuts them to the scroll range.
    const int columns = std::max(1, (total.width() + page.width() - 1) / page.width());
    const int rows = std::max(1, (total.height() + page.height() - 1) / page.height());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) areas.emplace_back(QPoint(c * page.width(), r * page.height()), page);
    return areas;
}

bool DrawPages(ViewRenderer& renderer, const app::CRastoView& view, QPainter& painter, QSize page,
               const std::function<bool()>& newPage, PrintScale scale) {
    if (scale == PrintScale::FitToPage) {
        const QRect range(0, 0, view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy);
        const QRectF fitted = FittedArea(range.size(), page);
        if (fitted.isEmpty()) return false;
        painter.save();
        // Moved before scaling, because the offset is in page pixels; the other way round it would
        // be scaled too.
        painter.translate(fitted.topLeft());
        painter.scale(fitted.width() / range.width(), fitted.height() / range.height());
        renderer.Draw(painter, range);
        painter.restore();
        return true;
    }
    const std::vector<QRect> areas = PageAreas(view, page);
    if (areas.empty()) return false;
    for (size_t i = 0; i < areas.size(); ++i) {
        // The painter's begin() has already opened the first page, so three areas turn the page
        // twice.
        if (i > 0 && !newPage()) return false;
        // The renderer puts the area's top-left corner at the painter's origin, so no shift is
        // needed here.
        renderer.Draw(painter, areas[i]);
    }
    return true;
}

bool PrintView(ViewWidget& view, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    QPrintDialog dialog(&printer, parent);
    QButtonGroup* scales = nullptr;
    dialog.setOptionTabs({MakeScaleTab(scales)});
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reached only on acceptance, so a cancelled dialog keeps the old scale. If the tab was not
    // touched, the button checked at the start gives the same scale back.
    SetPrintScale(static_cast<PrintScale>(scales->checkedId()));
    return PrintPages(view, printer, g_printScale);
}

void PrintPreviewView(ViewWidget& view, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    // The scale is read at each paint request, not captured, so a redraw follows the latest
    // choice.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&view](QPrinter* target) { PrintPages(view, *target, g_printScale); });
    // The scale in the preview's tool bar, the one shown checked; another redraws the preview.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        // The group is exclusive, and its triggered signal comes from the user's click, not from
        // setChecked below, so filling the bar redraws nothing.
        auto* group = new QActionGroup(&dialog);
        bar->addSeparator();
        const std::pair<PrintScale, unsigned> choices[] = {{PrintScale::FitToPage, res::IDS_PRINT_FIT_TO_PAGE},
                                                          {PrintScale::OneToOne, res::IDS_PRINT_ONE_TO_ONE}};
        for (const auto& [scale, text] : choices) {
            QAction* action = group->addAction(Text(text));
            action->setCheckable(true);
            action->setChecked(scale == g_printScale);
            action->setData(static_cast<int>(scale));
            bar->addAction(action);
        }
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        QObject::connect(group, &QActionGroup::triggered, &dialog, [preview](QAction* action) {
            // Must be set before updatePreview, whose paint request reads it. The choice stays for
            // later prints even if the preview is closed without printing.
            SetPrintScale(static_cast<PrintScale>(action->data().toInt()));
            if (preview) preview->updatePreview();
        });
    }
    dialog.exec();
}

void PrintSetup(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    QPageSetupDialog dialog(&printer, parent);
    // Just the layout outlives this local printer; cancelling keeps the earlier one.
    if (dialog.exec() == QDialog::Accepted) ChosenLayout() = printer.pageLayout();
}

bool PrintViewToFile(ViewWidget& view, const QString& pdfPath, PrintScale scale) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenLayout(printer);
    // Set explicitly, so the output is PDF whatever suffix the path has.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return PrintPages(view, printer, scale);
}

}  // namespace rastovec::desktop
