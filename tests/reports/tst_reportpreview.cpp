// The preview window as the user meets it: however long the report, it
// draws only the pages in view and keeps few of them; it draws a page where
// the paper has it; it prints the report and saves it as a PDF, and a long
// drawing shows a progress window whose cancel button stops it and leaves
// any older file as it was.

#include "reportfiles.h"
#include "testenv.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "bases/mainlist.h"
#include "search/resultquery.h"
#include "search/searchsql.h"
#include "reports/resultlists.h"
#include "reports/reportoutput.h"
#include "reports/ui/drawingprogress.h"
#include "reports/ui/printdialog.h"
#include "reports/ui/printing.h"
#include "reports/ui/reportpreview.h"
#include "shell/appstate.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace testenv;
using reportfiles::pdfPages;
using reportfiles::pdfText;
using reports::PageView;
using reports::ReportPreview;

namespace {

// A report of numbered pages that notes every page asked of it: each page
// has a black inch square in its top-left corner and its number.
class NumberedReport : public reports::ReportDocument
{
public:
    explicit NumberedReport(int pages) : m_pages(pages) {}
    QString title() const override { return QStringLiteral("Essai"); }
    int pageCount() const override { return m_pages; }
    reports::ReportPage page(int index) const override
    {
        asked << index;
        if (QThread::currentThread() != qApp->thread())
            awayFromTheWindow << index;
        reports::ReportPage p;
        p.fills << reports::ReportFill{QRectF(0, 0, 96, 96), Qt::black};
        p.texts << reports::text(200, 20, 300, 20, QStringLiteral("Page %1").arg(index + 1));
        return p;
    }
    mutable QList<int> asked;
    mutable QList<int> awayFromTheWindow; // asked on another thread

private:
    int m_pages;
};

QAction *action(QWidget &window, const char *name)
{
    QAction *a = window.findChild<QAction *>(QLatin1String(name));
    if (!a)
        qWarning("no action %s", name);
    return a;
}

// Shows the window and lets it paint, as the screen would.
void paint(QWidget &window)
{
    window.show();
    QCoreApplication::processEvents();
    window.grab();
}

// The distinct pages a report was asked for.
int distinct(const QList<int> &asked)
{
    return int(QSet<int>(asked.begin(), asked.end()).size());
}

// An answer for the prompter that looks at the window, then closes it.
std::function<int(QDialog &)> looking(std::function<void(QDialog &)> look)
{
    return [look](QDialog &d) {
        look(d);
        return int(QDialog::Rejected);
    };
}

} // namespace

class ReportPreviewTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { reports::DrawingProgress::setShowDelay(1000); }

    // Which sheets a band of the column shows: five sheets 100 high with
    // gaps of 12 lie at 12, 124, 236, 348 and 460.
    void sheetsInView_data()
    {
        QTest::addColumn<qint64>("top");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("the first sheet") << qint64(0) << 50 << 0 << 0;
        QTest::newRow("the gap above it alone") << qint64(0) << 12 << 0 << -1;
        QTest::newRow("from the gap under a sheet") << qint64(113) << 50 << 1 << 1;
        QTest::newRow("the end of one, the start of the next") << qint64(100) << 100 << 0 << 1;
        QTest::newRow("the last pixel of a sheet") << qint64(111) << 1 << 0 << 0;
        QTest::newRow("the whole column") << qint64(0) << 572 << 0 << 4;
        QTest::newRow("the last sheet") << qint64(470) << 300 << 4 << 4;
    }
    void sheetsInView()
    {
        QFETCH(qint64, top);
        QFETCH(int, height);
        QFETCH(int, first);
        QFETCH(int, last);
        reports::SheetColumn column;
        column.count = 5;
        column.sheetWidth = 70;
        column.sheetHeight = 100;
        QCOMPARE(column.height(), qint64(572));
        QCOMPARE(column.firstIn(top), first);
        QCOMPARE(column.lastIn(top, height), last);
    }

    // The sheet is the paper at the screen's size: the page's inch square
    // starts at the 10 mm margin and is 25.4 mm wide, whatever the width.
    void sheetMatchesThePaper_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("10 pixels a millimetre") << 2100;
        QTest::newRow("2 pixels a millimetre") << 420;
        QTest::newRow("screen size") << 794;
    }
    void sheetMatchesThePaper()
    {
        QFETCH(int, width);
        NumberedReport report(1);
        reports::ScreenPages pages;
        const QImage sheet = pages.sheet(report.page(0), width);
        const qreal mm = width / 210.0;
        QCOMPARE(sheet.height(), qRound(width * 297.0 / 210.0));
        const auto at = [&](qreal x, qreal y) { return QColor(sheet.pixel(qRound(x * mm), qRound(y * mm))); };
        QCOMPARE(at(5, 5), QColor(Qt::white));           // the margin
        QCOMPARE(at(12, 12), QColor(Qt::black));         // the square
        QCOMPARE(at(34, 34), QColor(Qt::black));
        QCOMPARE(at(38, 20), QColor(Qt::white));         // right of it
        QCOMPARE(at(20, 38), QColor(Qt::white));         // under it
        QCOMPARE(at(205, 292), QColor(Qt::white));
    }

    // Twenty thousand pages: the window opens on the first one having drawn
    // only the pages in view; going to the last page, to a page typed in and
    // through a hundred pages one by one draws those alone, and the window
    // keeps only a few of them drawn.
    void drawsOnlyThePagesInView()
    {
        ScriptedPrompter prompter;
        NumberedReport report(20000);
        bool shown = false;
        prompter.dialogAnswers.enqueue(looking([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            QVERIFY(preview);
            shown = true;
            PageView *view = preview->view();
            auto *number = preview->findChild<QSpinBox *>(QStringLiteral("PageNumber"));
            paint(d);
            QCOMPARE(preview->windowTitle(), QStringLiteral("Essai"));
            QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("PageCount"))->text().trimmed(),
                     QStringLiteral("/ 20000"));
            QCOMPARE(number->value(), 1);
            QVERIFY(report.asked.contains(0));
            QVERIFY2(distinct(report.asked) <= 3, qPrintable(QString::number(distinct(report.asked))));
            QVERIFY(!action(d, "PreviousPage")->isEnabled());

            action(d, "LastPage")->trigger();
            paint(d);
            QCOMPARE(number->value(), 20000);
            QCOMPARE(view->currentPage(), 19999);
            QVERIFY(report.asked.contains(19999));
            QVERIFY(!action(d, "NextPage")->isEnabled());

            number->setValue(5000);
            paint(d);
            QCOMPARE(view->currentPage(), 4999);
            QVERIFY(report.asked.contains(4999));

            for (int i = 0; i < 100; ++i) {
                action(d, "NextPage")->trigger();
                paint(d);
            }
            QCOMPARE(number->value(), 5100);
            QVERIFY2(distinct(report.asked) <= 120, qPrintable(QString::number(distinct(report.asked))));
            // What it keeps drawn stays within its 64 MiB.
            const reports::SheetColumn column = view->column();
            QVERIFY(view->sheetsKept() < 100);
            QVERIFY(qint64(view->sheetsKept()) * column.sheetWidth * column.sheetHeight * 4 <= 64LL * 1024 * 1024);
        }));
        reports::preview(report);
        QVERIFY(shown);
    }

    // Zooming keeps the page in view; fitting the page shows all of it.
    void zoomKeepsThePage()
    {
        ScriptedPrompter prompter;
        NumberedReport report(50);
        prompter.dialogAnswers.enqueue(looking([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            QVERIFY(preview);
            PageView *view = preview->view();
            auto *level = preview->findChild<QLabel *>(QStringLiteral("ZoomLevel"));
            paint(d);
            QCOMPARE(view->fit(), PageView::Fit::Width);
            preview->findChild<QSpinBox *>(QStringLiteral("PageNumber"))->setValue(20);
            paint(d);
            const qreal fitted = view->zoom();
            const int before = view->column().sheetWidth;
            action(d, "ZoomIn")->trigger();
            paint(d);
            QVERIFY(view->zoom() > fitted);
            QVERIFY(view->column().sheetWidth > before);
            QCOMPARE(view->currentPage(), 19);
            QCOMPARE(level->text(), QStringLiteral("%1 %").arg(qRound(view->zoom() * 100)));
            QCOMPARE(view->fit(), PageView::Fit::None);

            action(d, "FitPage")->trigger();
            paint(d);
            QCOMPARE(view->currentPage(), 19);
            QVERIFY(view->column().sheetHeight <= view->viewport()->height());
            QVERIFY(action(d, "FitPage")->isChecked());
            QVERIFY(!action(d, "FitWidth")->isChecked());

            for (int i = 0; i < 30; ++i)
                action(d, "ZoomOut")->trigger();
            QCOMPARE(view->zoom(), reports::SmallestZoom);
            QVERIFY(!action(d, "ZoomOut")->isEnabled());
        }));
        reports::preview(report);
        QVERIFY(prompter.dialogAnswers.isEmpty());
    }

    // The tool bar saves the whole report as a PDF, and prints it on the
    // printer the print dialog chose.
    void savesAndPrints()
    {
        ScriptedPrompter prompter;
        QTemporaryDir out;
        NumberedReport report(3);
        const QString saved = out.filePath("essai.pdf");
        const QString printed = out.filePath("printed.pdf");
        prompter.files.enqueue(saved);
        prompter.dialogAnswers.enqueue([&](QDialog &d) {
            paint(d);
            action(d, "SavePdf")->trigger();
            action(d, "PrintReport")->trigger();
            return int(QDialog::Rejected);
        });
        prompter.dialogAnswers.enqueue([&](QDialog &d) {
            auto *dialog = qobject_cast<QPrintDialog *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(printed);
            return int(QDialog::Accepted);
        });
        reports::preview(report);
        QCOMPARE(prompter.dialogs, (QStringList{"ReportPreview", "PrintSetup"}));
        QCOMPARE(prompter.fileRequests.size(), 1);
        QCOMPARE(prompter.fileRequests[0].fileName, QStringLiteral("Essai.pdf"));
        QVERIFY(prompter.errors.isEmpty());
        QCOMPARE(pdfPages(saved), 3);
        QCOMPARE(pdfPages(printed), 3);
        QVERIFY(pdfText(printed).contains("Page 3"));
        // Both drawings ran as jobs, the window's thread free meanwhile.
        QCOMPARE(report.awayFromTheWindow, (QList<int>{0, 1, 2, 0, 1, 2}));
    }

    // Saving over an existing PDF asks first, in the interface's language
    // and naming the file; declining keeps the older file as it was.
    void savingOverAFileAsks_data()
    {
        QTest::addColumn<QChar>("language");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("question");
        QTest::newRow("French, declined")
            << QChar(QLatin1Char('F')) << false
            << QStringLiteral("Le fichier %1\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?");
        QTest::newRow("English, accepted")
            << QChar(QLatin1Char('E')) << true
            << QStringLiteral("The file \n\n%1\nalready exist in the same directory.\n\nDo you want to destroy it ?");
    }
    void savingOverAFileAsks()
    {
        QFETCH(QChar, language);
        QFETCH(bool, replace);
        QFETCH(QString, question);
        const QChar before = language::code();
        language::setCode(language);
        ScriptedPrompter prompter;
        QTemporaryDir out;
        NumberedReport report(2);
        const QString old = out.filePath("essai.pdf");
        testenv::writeFile(old, "older PDF");
        prompter.files.enqueue(old);
        prompter.answers.enqueue(replace);
        prompter.dialogAnswers.enqueue([&](QDialog &d) {
            action(d, "SavePdf")->trigger();
            return int(QDialog::Rejected);
        });
        reports::preview(report);
        language::setCode(before);
        QCOMPARE(prompter.questions, QStringList{question.arg(old)});
        QVERIFY(prompter.errors.isEmpty());
        if (replace)
            QCOMPARE(pdfPages(old), 2);
        else
            QCOMPARE(reportfiles::readFile(old), QByteArray("older PDF"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"essai.pdf"});
    }

    // A PDF that cannot be written says why, above the preview. The file
    // dialog opens in the folder the command gave.
    void failedSaveSaysWhy()
    {
        ScriptedPrompter prompter;
        QTemporaryDir out;
        NumberedReport report(2);
        prompter.files.enqueue(out.filePath("missing/essai.pdf"));
        prompter.dialogAnswers.enqueue([&](QDialog &d) {
            action(d, "SavePdf")->trigger();
            return int(QDialog::Rejected);
        });
        reports::preview(report, out.path());
        QCOMPARE(prompter.fileRequests.size(), 1);
        QCOMPARE(prompter.fileRequests[0].folder, out.path());
        QCOMPARE(prompter.errors.size(), 1);
        QVERIFY(prompter.errors[0].contains("essai.pdf"));
    }

    // Stopping the saving of a long report, by the progress window's cancel
    // button or its Escape key: the older PDF stays whole, no part-written
    // file is left and no error is shown.
    void cancelledSaveKeepsTheOlderFile_data()
    {
        QTest::addColumn<ProgressStop::How>("how");
        QTest::newRow("cancel button") << ProgressStop::CancelButton;
        QTest::newRow("Escape key") << ProgressStop::EscapeKey;
    }
    void cancelledSaveKeepsTheOlderFile()
    {
        QFETCH(ProgressStop::How, how);
        ScriptedPrompter prompter;
        QTemporaryDir out;
        NumberedReport report(400);
        const QString old = out.filePath("essai.pdf");
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older PDF");
        file.close();
        prompter.files.enqueue(old);
        prompter.answers.enqueue(true);
        reports::DrawingProgress::setShowDelay(0);
        ProgressStop cancel(how);
        prompter.dialogAnswers.enqueue([&](QDialog &d) {
            action(d, "SavePdf")->trigger();
            return int(QDialog::Rejected);
        });
        reports::preview(report);
        QVERIFY(cancel.seen);
        QVERIFY(prompter.errors.isEmpty());
        QVERIFY(report.asked.size() < 400);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older PDF"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"essai.pdf"});
    }

    // The progress window opens over the window it belongs to, whole on the
    // screen: its text, size and place are set before it first shows, so
    // that a window manager neither places it on its own nor sees it grow.
    void progressOpensOverItsWindow_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<bool>("centred");
        QTest::newRow("middle of the screen") << QRect(150, 100, 500, 400) << true;
        // Centred, it would stick out of the screen's corner.
        QTest::newRow("small, in a corner") << QRect(0, 0, 120, 80) << false;
    }
    void progressOpensOverItsWindow()
    {
        QFETCH(QRect, owner);
        QFETCH(bool, centred);
        QWidget window;
        window.setGeometry(owner);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        struct FirstShow : QObject {
            bool seen = false;
            bool moved = false;
            QRect placed; // where the window asks to be, frame included
            QString text;
            QWidget *parent = nullptr;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show && !seen && o->objectName() == QLatin1String("DrawingProgress")) {
                    auto *w = qobject_cast<QProgressDialog *>(o);
                    seen = true;
                    moved = w->testAttribute(Qt::WA_Moved);
                    placed = QRect(w->pos(), w->size());
                    text = w->labelText();
                    parent = w->parentWidget();
                }
                return false;
            }
        } first;
        qApp->installEventFilter(&first);
        reports::DrawingProgress::setShowDelay(0);
        {
            reports::DrawingProgress progress(QStringLiteral("Enregistrement du PDF"), &window);
            QVERIFY(progress.callback()(1, 10));
        }
        qApp->removeEventFilter(&first);
        QVERIFY(first.seen);
        QVERIFY(first.moved);
        QCOMPARE(first.parent, &window);
        QCOMPARE(first.text, QStringLiteral("Enregistrement du PDF\nPage 1 sur 10"));
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(screen.contains(first.placed));
        if (centred)
            QVERIFY((first.placed.center() - window.frameGeometry().center()).manhattanLength() <= 2);
        else
            QCOMPARE(first.placed.topLeft(), screen.topLeft());
    }

    // The drawing tells its progress page by page and stops when told.
    void drawingStopsWhenTold()
    {
        QTemporaryDir out;
        NumberedReport report(10);
        QList<int> done;
        QString why = QStringLiteral("untouched");
        const bool written = reports::writePdf(report, out.filePath("stopped.pdf"), &why, [&](int page, int total) {
            done << page;
            return total == 10 && page < 4;
        });
        QVERIFY(!written);
        QVERIFY(why.isEmpty());
        QCOMPARE(done, (QList<int>{1, 2, 3, 4}));
        QVERIFY(!QFile::exists(out.filePath("stopped.pdf")));
    }

    // A report over the base, saved from its preview, is read as a job
    // through a connection of its own: every card or row is in the PDF, the
    // session is busy while it is drawn, and it is free again afterwards.
    void savedReportReadsTheBase_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::newRow("cards of the print dialog") << true;
        QTest::newRow("list of the search results") << false;
    }
    void savedReportReadsTheBase()
    {
        QFETCH(bool, cards);
        Session s(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ducretet L 524"}},
                                {{"IndexUn", 2.0}, {"Reference", "Radiola RA 20"}}});
        QTemporaryDir out;
        const QString saved = out.filePath("report.pdf");
        s.prompter.files.enqueue(saved);
        s.prompter.dialogAnswers.enqueue([&](QDialog &d) {
            action(d, "SavePdf")->trigger();
            return int(QDialog::Rejected);
        });
        QSignalSpy busy(&app().session(), &BaseSession::busyChanged);
        ResultQuery results;
        if (cards) {
            QVERIFY(app().base().mainList().locate(1.0));
            click(s.form(), "BitBtn46");
            qobject_cast<QComboBox *>(runningApp().printDialog->control(QStringLiteral("ComboBox_1")))
                ->setEditText(QStringLiteral("Radiola RA 20"));
            qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        } else {
            search::SavedSearch everything;
            results.setStatement(search::searchStatement(app().base().table().tableName(), everything, true, 1));
            results.open();
            reports::preview(reports::resultListReport(reports::ListKind::OneColumn, results, QString(),
                                                       app().session().captions(), true),
                             QString(), &app().session());
        }
        QVERIFY(s.prompter.errors.isEmpty());
        const QString text = pdfText(saved);
        QVERIFY2(text.contains("Ducretet L 524") && text.contains("Radiola RA 20"), qPrintable(text));
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy[0].value(0).toBool(), true);
        QCOMPARE(busy[1].value(0).toBool(), false);
    }

    // The print dialog's preview of a range opens on the range's cards.
    void printDialogPreview()
    {
        Session s(QList<Record>{{{"IndexUn", 1.0}, {"Reference", "Ducretet L 524"}},
                                {{"IndexUn", 2.0}, {"Reference", "Radiola RA 20"}}});
        QStringList seen;
        s.prompter.dialogAnswers.enqueue(looking([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            QVERIFY(preview);
            paint(d);
            seen << d.windowTitle() << preview->findChild<QLabel *>(QStringLiteral("PageCount"))->text().trimmed();
        }));
        QVERIFY(app().base().mainList().locate(1.0));
        click(s.form(), "BitBtn46");
        qobject_cast<QComboBox *>(runningApp().printDialog->control(QStringLiteral("ComboBox_1")))
            ->setEditText(QStringLiteral("Radiola RA 20"));
        qobject_cast<QPushButton *>(runningApp().printDialog->control(QStringLiteral("BitBtn_1")))->click();
        QCOMPARE(seen, (QStringList{"Fiches", "/ 2"}));
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "tst_reportpreview.moc"
