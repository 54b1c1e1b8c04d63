#include "SubjectFinder.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <vips/vips8>

#include <QFile>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Where Debian's opencv-data puts the face model. Its LBP model is three times as fast but missed
// half-turned and partly covered faces the Haar model finds (the test photo among them).
constexpr std::array faceModelPaths{"/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml"};

// Below this spread of brightness (of 255) a picture has nothing that stands out.
constexpr double flatPicture = 6.0;

cv::Mat grey(const QImage &picture)
{
    const QImage g = picture.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat view(g.height(), g.width(), CV_8UC1, const_cast<uchar *>(g.constBits()), size_t(g.bytesPerLine()));
    return view.clone();
}

} // namespace

struct SubjectFinder::Model
{
    cv::CascadeClassifier faces;
};

SubjectFinder::SubjectFinder(double sizeStep)
    : m_model(std::make_unique<Model>())
    , m_sizeStep(sizeStep)
{
    // Reading the model costs more than looking at a picture with it: each thread reads it once and
    // every finder on that thread starts from a copy (the classifier shares the loaded data).
    thread_local const cv::CascadeClassifier loaded = [] {
        cv::CascadeClassifier model;
        for (const char *path : faceModelPaths) {
            if (QFile::exists(QString::fromLatin1(path)) && model.load(path))
                break;
        }
        return model;
    }();
    m_model->faces = loaded;
}

SubjectFinder::~SubjectFinder() = default;

bool SubjectFinder::hasFaceModel() const
{
    return !m_model->faces.empty();
}

QList<Subject> SubjectFinder::faces(const QImage &picture, Search search) const
{
    QList<Subject> found;
    if (picture.isNull() || !hasFaceModel())
        return found;
    cv::Mat g = grey(picture);
    // Local contrast evened out: a flat background would dominate a whole-picture histogram and squeeze
    // the face into a few grey levels.
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(g, g);
    // The detector also answers to texture (rock, foliage, fabric) that happens to look like a face;
    // a face has skin in its middle, whatever its colour: the classic chroma range of skin tones.
    cv::Mat colour;
    {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                           size_t(rgb.bytesPerLine()));
        cv::cvtColor(view, colour, cv::COLOR_RGB2YCrCb);
    }
    const auto skinShare = [&colour](const cv::Rect &b) {
        const cv::Rect middle(b.x + b.width / 4, b.y + b.height / 4, std::max(1, b.width / 2), std::max(1, b.height / 2));
        cv::Mat skin;
        cv::inRange(colour(middle & cv::Rect(0, 0, colour.cols, colour.rows)), cv::Scalar(0, 133, 77),
                    cv::Scalar(255, 173, 127), skin);
        return double(cv::countNonZero(skin)) / std::max(1, middle.area());
    };
    // Faces at a scale of the grey picture (1: as it is), in its pixels, with skin, largest first.
    const auto detect = [&](int shrink, int smallest) {
        cv::Mat scaled = g;
        if (shrink > 1)
            cv::resize(g, scaled, cv::Size(g.cols / shrink, g.rows / shrink), 0, 0, cv::INTER_AREA);
        std::vector<cv::Rect> boxes;
        m_model->faces.detectMultiScale(scaled, boxes, m_sizeStep, 5, 0, cv::Size(smallest, smallest));
        std::vector<cv::Rect> faces;
        for (const cv::Rect &b : boxes) {
            const cv::Rect full(b.x * shrink, b.y * shrink, b.width * shrink, b.height * shrink);
            if (skinShare(full) >= 0.3)
                faces.push_back(full);
        }
        std::sort(faces.begin(), faces.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.area() > b.area(); });
        return faces;
    };
    // A subject's face is usually large: looked for at half the size first, which costs a quarter;
    // only when none shows there, at full size, down to a fortieth of the shorter side.
    std::vector<cv::Rect> boxes;
    if (search == Search::coarseThenFine && std::min(g.cols, g.rows) >= 480)
        boxes = detect(2, 24);
    if (boxes.empty())
        boxes = detect(1, std::max(16, std::min(g.cols, g.rows) / 40));
    for (const cv::Rect &b : boxes) {
        const QRectF box(double(b.x) / g.cols, double(b.y) / g.rows, double(b.width) / g.cols,
                         double(b.height) / g.rows);
        found.append({Subject::Kind::face, box, box.center()});
    }
    return found;
}

std::optional<Subject> SubjectFinder::find(const QImage &picture, Search search) const
{
    if (picture.isNull())
        return std::nullopt;
    const QList<Subject> found = faces(picture, search);
    if (!found.isEmpty()) {
        // The largest face, and with it the faces of about its size close by: a group is kept together.
        Subject group = found.first();
        const double size = group.box.width();
        for (qsizetype i = 1; i < found.size(); ++i) {
            const QRectF other = found.at(i).box;
            if (other.width() > 0.6 * size && QLineF(other.center(), group.box.center()).length() < 4 * size)
                group.box = group.box.united(other);
        }
        group.point = group.box.center();
        return group;
    }
    // No face: where the attention measure looks, unless the picture is flat.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    cv::Mat g = grey(rgb);
    cv::Scalar mean, spread;
    cv::meanStdDev(g, mean, spread);
    if (spread[0] < flatPicture)
        return std::nullopt;
    try {
        // libvips reads the pixels in place: rows without Qt's padding, alive until it is done.
        std::vector<uchar> tight(size_t(rgb.width()) * 3 * size_t(rgb.height()));
        for (int row = 0; row < rgb.height(); ++row)
            std::memcpy(tight.data() + size_t(row) * rgb.width() * 3, rgb.constScanLine(row), size_t(rgb.width()) * 3);
        vips::VImage image = vips::VImage::new_from_memory(tight.data(), tight.size(), rgb.width(), rgb.height(), 3,
                                                           VIPS_FORMAT_UCHAR);
        int x = 0;
        int y = 0;
        // A window of half the shorter side: the attention peak of a region, not of a single edge.
        const int side = std::max(1, std::min(rgb.width(), rgb.height()) / 2);
        image.smartcrop(side, side,
                        vips::VImage::option()->set("interesting", VIPS_INTERESTING_ATTENTION)->set("attention_x", &x)->set(
                            "attention_y", &y));
        const QPointF point(double(x) / rgb.width(), double(y) / rgb.height());
        const double half = 0.5 * side;
        const QRectF box(double(x - half) / rgb.width(), double(y - half) / rgb.height(), double(side) / rgb.width(),
                         double(side) / rgb.height());
        return Subject{Subject::Kind::salient, box, point};
    } catch (const vips::VError &) {
        return std::nullopt;
    }
}

} // namespace lumen
