// Printing a view: the print dialog, print preview and page set-up, and printing into a PDF
// file. Each page is drawn by the view's own drawing steps; one picture pixel becomes m_fZoom
// printer dots.
#pragma once

#include <QString>

class QWidget;

namespace rastovec::desktop {

class ViewWidget;

bool PrintView(ViewWidget& view, QWidget* parent);          // 57607 print dialog + print
void PrintPreviewView(ViewWidget& view, QWidget* parent);   // 57609
void PrintSetup(QWidget* parent);                           // 57606 page set-up
bool PrintViewToFile(ViewWidget& view, const QString& pdfPath);  // for tests

}  // namespace rastovec::desktop
