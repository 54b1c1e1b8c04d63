// What a user can throw at the window: odd drops, huge texts, impatient clicks. Each ends in the
// intake's message or a harmless outcome, never in a crash or a stuck window.
#include "TestEnvironment.h"
#include "WindowFixture.h"

#include "ui/composer/CaptionSection.h"
#include "ui/composer/CropStage.h"
#include "ui/composer/LocationSection.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/publish/ActionRow.h"
#include "ui/sheets/SheetFrame.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Plays a drag entering the stage and a drop at its centre, and returns whether the drop was
// accepted. sendEvent() delivers synchronously, so the mime data on the stack outlives both
// events.
bool drop(CropStage &stage, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF centre = QRectF(stage.rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&stage, &enter);
    QDropEvent event(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Starts unaccepted, so a true result can only come from a handler that took the drop.
    event.setAccepted(false);
    QApplication::sendEvent(&stage, &event);
    return event.isAccepted();
}

} // namespace

// The temporary folder belongs to the test object and outlives each window fixture, so a file
// stays readable while a window uses it. All tests share it, which works because their file names
// differ.
class TestBadInput : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

private Q_SLOTS:
    // Qt Test calls this before each data row as well, so no row of oddDrops() inherits state from
    // the one before.
    void init() { test::resetUserState(); }

    void oddDrops_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // "<folder>" makes a folder
        QTest::addColumn<QString>("status");
        // Whether the store holds a medium afterwards, which is separate from whether the stage
        // accepted the drop.
        QTest::addColumn<bool>("loaded");
        QTest::newRow("folder") << u"Urlaubsfotos"_s << QByteArray("<folder>")
                                << u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s << false;
        QTest::newRow("text file") << u"notizen.txt"_s << QByteArray("hallo")
                                   << u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s
                                   << false;
        // A video the engine cannot read is taken with its fallback size and no picture; the export
        // says what is wrong with it later.
        QTest::newRow("zero bytes .mp4")
            << u"leer.mp4"_s << QByteArray() << u"Video geladen. Ausschnitt im Rahmen verschieben."_s << true;
        QTest::newRow("text renamed .mp4") << u"falsch.mp4"_s << QByteArray("kein video")
                                           << u"Video geladen. Ausschnitt im Rahmen verschieben."_s << true;
        // Unlike the broken videos, an image that cannot be decoded is refused, with a message of
        // its own because the suffix itself is a known one.
        QTest::newRow("text renamed .jpg") << u"falsch.jpg"_s << QByteArray("kein bild")
                                           << u"Das Bild konnte nicht gelesen werden."_s << false;
    }

    void oddDrops()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        QFETCH(bool, loaded);
        const QString path = folder.filePath(name);
        if (bytes == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file closes at the end of this block, which flushes the bytes to disk before the
            // drop reads them.
            file.write(bytes);
        }
        test::WindowFixture f;
        f.window->show();
        auto *stage = f.window->findChild<CropStage *>();
        // Even unusable files count as accepted drops; the refusal shows only in the status line.
        QVERIFY(drop(*stage, {QUrl::fromLocalFile(path)}));
        // Waiting for the status first means the intake has reached its verdict before the medium
        // is checked.
        QTRY_COMPARE(f.store->status(), status);
        QCOMPARE(f.store->media().has_value(), loaded);
        // Nothing to show: the picker stays, so the user can choose again.
        QVERIFY(!stage->hasPicture());
    }

    void fortyFilesLoadOnlyTheFirst()
    {
        QList<QUrl> urls;
        for (int i = 0; i < 40; ++i) {
            QImage picture(32, 24, QImage::Format_RGB32);
            // Hues run from 0 to 351 for i = 39, inside the 0 to 359 that fromHsv() accepts, so
            // each picture gets its own colour.
            picture.fill(QColor::fromHsv(i * 9, 200, 200));
            const QString path = folder.filePath(u"bild-%1.png"_s.arg(i));
            QVERIFY(picture.save(path));
            urls.append(QUrl::fromLocalFile(path));
        }
        test::WindowFixture f;
        f.window->show();
        QVERIFY(drop(*f.window->findChild<CropStage *>(), urls));
        QTRY_VERIFY(f.store->media().has_value());
        // Gives a late load of one of the other 39 files time to replace the first before the URL
        // is compared.
        QTest::qWait(100);
        QCOMPARE(f.store->media()->url, urls.first());
    }

    void hugeTexts()
    {
        test::WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The sentence is 34 UTF-16 units long, as the emoji takes two. 1860 repeats make 63240
        // units, and the cut to 63206 leaves exactly 1859 whole sentences, so no surrogate pair is
        // split.
        const QString caption = QString(u"Ein Satz mit Umlauten äöü und 🎬. "_s).repeated(1860).left(63206);
        f.store->setCaption(caption);
        auto *editor = f.window->findChild<CaptionSection *>()->editor();
        QCOMPARE(editor->toPlainText(), caption);
        // Ctrl+End puts the cursor behind the whole text, so the typed letter is appended to it.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_X);
        QCOMPARE(f.store->caption().size(), caption.size() + 1);
        QVERIFY(!f.store->notes().isEmpty()); // too long for every channel

        // Line breaks alone must count as no text; no medium is loaded either, so posting stops
        // with the message below.
        f.store->setCaption(u"\n\n\n\n"_s);
        f.window->mainView()->actionRow()->tryPost();
        QCOMPARE(f.store->status(), u"Füg zuerst einen Text oder ein Medium ein."_s);

        // A QLineEdit cuts text at its maximum length, 32767 by default. A lower limit on the
        // field would show up here as a shorter location.
        const QString location(5000, u'@');
        f.window->findChild<LocationSection *>()->findChild<QLineEdit *>()->insert(location); // as typed
        QCOMPARE(f.store->location(), location);
    }

    void impatientClicksOpenOneConfirmation()
    {
        test::WindowFixture f;
        f.store->setCaption(u"Hallo"_s);
        f.store->setPostType(PostType::post);
        f.store->setChannels({Channel::whatsapp});
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // A precondition: with a note pending, a missing confirmation could have another cause
        // than the repeated clicks. The notes are printed if this fails.
        QVERIFY2(f.store->notes().isEmpty(), qPrintable(f.store->notes().join(u" | "_s)));
        // The calls run back to back without returning to the event loop, so work deferred by the
        // first has not run when the tenth comes.
        for (int i = 0; i < 10; ++i)
            f.window->mainView()->actionRow()->tryPost();
        QVERIFY(f.store->showConfirm());
        // Lets the sheet open and take the focus, since Escape goes to whichever widget has it.
        QTest::qWait(50);
        QVERIFY(f.window->sheets()->current());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Checked right after a single Escape: a second queued sheet would still be showing.
        QVERIFY(!f.window->sheets()->isShowingSheet()); // one sheet, not ten queued
        QVERIFY(!f.store->showConfirm());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    // Needs the application object, and comes before the first window so that every fixture is
    // built with the theme in place.
    Theme::apply(app);
    controls::installAccessibility();
    TestBadInput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_badinput.moc"
