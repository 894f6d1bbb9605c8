// The system clipboard through QClipboard.
#include "desktop/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUuid>

#include <memory>

namespace rastovec::desktop {

namespace {

const QString kSvgType = QStringLiteral("image/svg+xml");
// Marks a picture this run put on the clipboard, with a token of the copy.
const QString kOwnPictureType = QStringLiteral("application/x-rastovec-picture");

// The token ties the held picture to one particular copy. The picture is shared, not duplicated,
// so it stays alive here after its other owners let go.
struct HeldPicture {
    QByteArray token;
    std::shared_ptr<const core::DibImage> picture;
};

HeldPicture& Held() {
    static HeldPicture held;
    return held;
}

QImage ToImage(const core::DibImage& picture) {
    QImage image(picture.GetWidth(), picture.GetHeight(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    // The stride is passed in pixels, hence bytes divided by 4 for this 32-bit format.
    picture.RenderRgb32(reinterpret_cast<uint32_t*>(image.bits()), image.bytesPerLine() / 4, 0, picture.GetHeight());
    return image;
}

// Gives null when the image is null, its conversion fails or the picture cannot be created.
std::shared_ptr<const core::DibImage> FromImage(const QImage& given) {
    const QImage image = given.convertToFormat(QImage::Format_RGB888);
    auto picture = std::make_shared<core::DibImage>();
    if (image.isNull() || !picture->Create(image.width(), image.height(), 24)) return nullptr;
    for (int y = 0; y < image.height(); ++y) {
        // Rows are fetched one by one because QImage pads them to 4 bytes: 5 pixels take 15 bytes
        // in a 16-byte row. SetPixel counts from 1, so pixel (0, 0) goes to (1, 1).
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            picture->SetPixel(x + 1, y + 1, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    return picture;
}

}  // namespace

void PutOnClipboard(const app::ClipboardContent& content) {
    auto* data = new QMimeData;
    if (!content.svg.empty()) data->setData(kSvgType, QByteArray::fromStdString(content.svg));
    if (!content.text.empty()) data->setText(QString::fromStdString(content.text));
    // Dropped even when only text or SVG is copied, which releases the earlier picture.
    Held() = {};
    if (content.picture) {
        data->setImageData(ToImage(*content.picture));
        Held() = {QUuid::createUuid().toByteArray(), content.picture};
        data->setData(kOwnPictureType, Held().token);
    }
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

app::ClipboardContent TakeFromClipboard() {
    app::ClipboardContent content;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return content;
    if (data->hasFormat(kSvgType)) content.svg = data->data(kSvgType).toStdString();
    if (data->hasText()) content.text = data->text().toStdString();
    // Another program's copy lacks the token and an earlier copy's token differs; both fall
    // through to the 24-bit conversion.
    if (Held().picture && data->hasFormat(kOwnPictureType) && data->data(kOwnPictureType) == Held().token)
        content.picture = Held().picture;
    else if (data->hasImage())
        content.picture = FromImage(qvariant_cast<QImage>(data->imageData()));
    return content;
}

}  // namespace rastovec::desktop
