#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

#include <memory>
#include <optional>

namespace lumen {

// What draws the eye in one picture, in coordinates of the picture (0…1 both ways).
struct Subject
{
    enum class Kind { face, salient };

    Kind kind = Kind::salient;
    QRectF box;    // where it is
    QPointF point; // the one point to keep in the crop: a face's centre, the attention peak

    friend bool operator==(const Subject &, const Subject &) = default;
};

// Finds the subject of a picture: faces first (OpenCV's frontal face detector, with the model Debian
// ships), else the region libvips' attention measure picks (edges, saturated colour, skin tones),
// else nothing when the picture has no structure to speak of (a white wall, an even sky). Works on
// small pictures; give it one about 256 to 512 pixels wide. Safe to use from one thread at a time;
// make one per thread.
class SubjectFinder
{
public:
    // How much larger each size of face looked for is than the one before: 1.1 misses almost nothing;
    // 1.2 looks at half as many sizes, for the many pictures of a video, where a face missed in one
    // picture is found in the next.
    explicit SubjectFinder(double sizeStep = 1.1);
    ~SubjectFinder();
    SubjectFinder(const SubjectFinder &) = delete;
    SubjectFinder &operator=(const SubjectFinder &) = delete;

    // Whether the face model could be loaded; without it only the attention measure is used.
    [[nodiscard]] bool hasFaceModel() const;

    // How faces are looked for: at half the size first and at full size only when none shows there,
    // or at full size only (when the caller looked at a smaller copy already).
    enum class Search { coarseThenFine, fineOnly };

    // The picture's faces, largest first.
    [[nodiscard]] QList<Subject> faces(const QImage &picture, Search search = Search::coarseThenFine) const;
    // The best subject: the largest face (with the others near it), else the attention peak, else
    // nothing.
    [[nodiscard]] std::optional<Subject> find(const QImage &picture, Search search = Search::coarseThenFine) const;

private:
    struct Model;
    std::unique_ptr<Model> m_model;
    double m_sizeStep;
};

} // namespace lumen
