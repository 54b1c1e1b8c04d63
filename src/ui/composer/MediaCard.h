#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumen {

class LumenCard;
class ElidedLabel;
class MediaStrip;
class PublishStore;
class SymbolView;

// The post's media: a row of thumbnails in the post's order to pick, reorder, remove and add media,
// and the selected medium on a raised card: its kind, file name and size line, with buttons to change
// the media and to take the selected one off the post; for a picture, a field for what it shows, for
// the networks that take a description. The format section shows it only while a medium is loaded.
class MediaCard final : public QWidget
{
    Q_OBJECT

public:
    explicit MediaCard(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] ElidedLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QLabel *sizeLabel() const { return m_size; }
    // "Video fertig vorbereitet ✓" or the background export's progress; hidden otherwise.
    [[nodiscard]] QLabel *preparedLabel() const { return m_prepared; }
    [[nodiscard]] SymbolView *kindIcon() const { return m_icon; }
    [[nodiscard]] QPushButton *changeButton() const { return m_change; }
    [[nodiscard]] QPushButton *removeButton() const { return m_remove; }
    [[nodiscard]] MediaStrip *strip() const { return m_strip; }
    // The selected picture's description ("Bildbeschreibung"); hidden for a video.
    [[nodiscard]] QLineEdit *altTextField() const { return m_altText; }

private:
    void redraw();
    void showPrepared();

    PublishStore &m_store;
    MediaStrip *m_strip;
    SymbolView *m_icon;
    ElidedLabel *m_name;
    QLabel *m_size;
    QLabel *m_prepared;
    QPushButton *m_change;
    QPushButton *m_remove;
    QWidget *m_altTextRow;
    QLineEdit *m_altText;
};

} // namespace lumen
