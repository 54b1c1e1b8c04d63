// The post's media in the composer, over the real store: several added at once become a row of
// thumbnails in order; the keyboard and the mouse reorder them; one is removed; each keeps its own
// focus on the crop stage; the add button appends what the file panel gives; a picture's description
// follows the selection.
#include "Fixtures.h"
#include "SectionFixture.h"

#include "app/AheadExport.h"
#include "ui/composer/MediaCard.h"
#include "ui/composer/MediaStrip.h"
#include "ui/composer/MediaThumb.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QString picture(const QString &name, int hue)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 160, 210));
    return test::imageFixture(name, image);
}

QStringList names(const PublishStore &store)
{
    QStringList list;
    for (const MediaItem &m : store.mediaList())
        list.append(m.url.fileName());
    return list;
}

} // namespace

class TestMediaCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SectionFixture> f;
    std::unique_ptr<MediaCard> card;

    MediaStrip *strip() const { return card->strip(); }

    void loadFive()
    {
        QList<QUrl> urls;
        for (int n = 1; n <= 5; ++n)
            urls.append(QUrl::fromLocalFile(picture(u"markt-%1.png"_s.arg(n), n * 50)));
        f->store->load(urls);
        QTRY_COMPARE_WITH_TIMEOUT(strip()->count(), 5, 20000);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SectionFixture>();
        f->store->aheadExport().setEnabled(false);
        f->store->setPostType(PostType::post);
        card = std::make_unique<MediaCard>(*f->store);
        card->resize(520, 200);
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    }

    void cleanup()
    {
        card.reset();
        f.reset();
    }

    // The row shows the post's media in its order, each named for screen readers by its place.
    void rowFollowsThePost()
    {
        loadFive();
        QCOMPARE(strip()->selected(), 0);
        QCOMPARE(strip()->thumb(1)->accessibleName(), u"Medium 2 von 5: markt-2.png"_s);
        QCOMPARE(card->nameLabel()->text(), u"markt-1.png"_s);
        // A row of five pictures fits Instagram and Threads alone (up to 10 and 20): more can be added.
        f->store->setChannels({Channel::instagram, Channel::threads});
        QVERIFY(strip()->canAdd());
        // X takes four pictures: the add button goes at the limit's count.
        f->store->setChannels({Channel::x});
        QVERIFY(!strip()->canAdd());
    }

    // Alt+→ on a focused thumbnail moves its medium one place in the post; Alt+← at the front does
    // nothing; Delete removes the focused medium.
    void keyboardReordersAndRemoves()
    {
        loadFive();
        strip()->thumb(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip()->thumb(1), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(names(*f->store), (QStringList{u"markt-1.png"_s, u"markt-3.png"_s, u"markt-2.png"_s,
                                                u"markt-4.png"_s, u"markt-5.png"_s}));
        QTRY_VERIFY(strip()->thumb(2)->hasFocus()); // the focus went with the medium
        QCOMPARE(strip()->thumb(2)->accessibleName(), u"Medium 3 von 5: markt-2.png"_s);

        strip()->thumb(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip()->thumb(0), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(names(*f->store).first(), u"markt-1.png"_s);

        QTest::keyClick(strip()->thumb(0), Qt::Key_Delete);
        QCOMPARE(names(*f->store), (QStringList{u"markt-3.png"_s, u"markt-2.png"_s, u"markt-4.png"_s,
                                                u"markt-5.png"_s}));
        QTRY_COMPARE(strip()->count(), 4);
        QCOMPARE(card->nameLabel()->text(), u"markt-3.png"_s);
    }

    // Dragging the last thumbnail to the front moves its medium there; a click selects another
    // medium, which brings its own focus to the stage and keeps the one set before on the first.
    void mouseReordersAndSelects()
    {
        loadFive();
        MediaThumb *last = strip()->thumb(4);
        const QPoint front = last->mapFrom(strip()->thumb(0)->parentWidget(),
                                           strip()->thumb(0)->geometry().topLeft() + QPoint(6, MediaThumb::cell / 2));
        QTest::mousePress(last, Qt::LeftButton, {}, last->rect().center());
        QTest::mouseMove(last, (last->rect().center() + front) / 2);
        QTest::mouseMove(last, front);
        QTest::mouseRelease(last, Qt::LeftButton, {}, front);
        QCOMPARE(names(*f->store).first(), u"markt-5.png"_s);
        QCOMPARE(names(*f->store).size(), 5);

        f->store->selectMedium(0);
        f->store->setFocus({0.25, 0.75});
        QTest::mouseClick(strip()->thumb(3), Qt::LeftButton);
        QCOMPARE(f->store->selectedMedium(), 3);
        QCOMPARE(f->store->focus(), QPointF(0.5, 0.5));
        QCOMPARE(strip()->selected(), 3);
        QTest::mouseClick(strip()->thumb(0), Qt::LeftButton);
        QCOMPARE(f->store->focus(), QPointF(0.25, 0.75));
    }

    // The add button's panel adds after the post's own media; the card's remove button takes the
    // selected one off.
    void addAndRemoveWithTheButtons()
    {
        loadFive();
        f->desktop.choice = picture(u"extra.png"_s, 300);
        strip()->addButton()->click();
        QTRY_COMPARE(strip()->count(), 6);
        QCOMPARE(names(*f->store).last(), u"extra.png"_s);
        QCOMPARE(f->store->selectedMedium(), 0); // the stage keeps what it shows

        f->store->selectMedium(5);
        card->removeButton()->click();
        QCOMPARE(f->store->mediaList().size(), 5);
        QCOMPARE(f->store->media()->url.fileName(), u"markt-5.png"_s);
    }

    // The description field shows the selected picture's own words and writes them as they are typed,
    // the cursor staying where the typing is.
    void descriptionFollowsTheSelection()
    {
        loadFive();
        QLineEdit *field = card->altTextField();
        QVERIFY(field->isVisible());
        QCOMPARE(field->accessibleName(), u"Bildbeschreibung"_s);
        QCOMPARE(field->placeholderText(), u"Was zeigt das Bild? Für Menschen mit Screenreader"_s);
        QCOMPARE(field->text(), QString());

        QTest::keyClicks(field, u"Stand mit Erdbeeren"_s);
        QCOMPARE(f->store->mediaList().at(0).altText, u"Stand mit Erdbeeren"_s);
        field->setCursorPosition(5);
        QTest::keyClicks(field, u"-Tisch"_s);
        QCOMPARE(f->store->mediaList().at(0).altText, u"Stand-Tisch mit Erdbeeren"_s);
        QCOMPARE(field->cursorPosition(), 11);

        QTest::mouseClick(strip()->thumb(2), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QTest::keyClicks(field, u"Honig im Glas"_s);
        QCOMPARE(f->store->mediaList().at(2).altText, u"Honig im Glas"_s);
        QCOMPARE(f->store->mediaList().at(0).altText, u"Stand-Tisch mit Erdbeeren"_s);

        f->store->selectMedium(0);
        QCOMPARE(field->text(), u"Stand-Tisch mit Erdbeeren"_s);
        // Written elsewhere (a draft, a reused post): the field shows it.
        f->store->setAltText(0, u"Marktstand"_s);
        QCOMPARE(field->text(), u"Marktstand"_s);
    }

    // A video has no description: the field is not there for it.
    void noDescriptionForAVideo()
    {
        loadFive();
        MediaItem clip = *f->store->media();
        clip.kind = MediaItem::Kind::video;
        clip.duration = 4;
        f->store->setMedia(clip);
        QVERIFY(!card->altTextField()->isVisible());
        f->store->selectMedium(1);
        QVERIFY(card->altTextField()->isVisible());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestMediaCard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediacard.moc"
