// Start-up of the main window: reading the settings before the first show,
// and the first show itself.

#include "backup/backupcommands.h"
#include "bases/basecount.h"
#include "bases/baserecovery.h"
#include "bases/baseslock.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "card/ui/cardpage.h"
#include "card/ui/mainlistview.h"
#include "exchange/ui/exchangepage.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/wholefile.h"
#include "reports/cardhtml.h"
#include "reports/ui/printdialog.h"
#include "search/ui/querypage.h"
#include "search/ui/searchpage.h"
#include "reports/ui/toolspage.h"
#include "shell/defaults.h"
#include "shell/ui/hints.h"
#include "shell/interface.h"
#include "shell/ui/languagedialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/managementpage.h"
#include "shell/settingspage.h"
#include "shell/ui/skin.h"
#include "shell/ui/settingspage.h"
#include "shell/pagekit/widgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// An integer setting. A missing value or one of the wrong kind is reported
// with the store's message, and start-up goes on with the installer's value
// rather than stopping half-way.
qint32 readStartupInteger(const settings::AppPathsKey &key, const QString &name)
{
    try {
        return key.readInteger(name);
    } catch (const StoreError &e) {
        prompts::error(errorBoxText(e.message()));
        int fallback = 0;
        defaults::integerValue(name, &fallback);
        return fallback;
    }
}

// A card HTML file is written in its base's picture folder: a writing
// killed there leaves its new file, which only the next writing of that
// base would take away. A setting of the wrong kind names no folder.
void removeStoppedCardHtml(const settings::AppPathsKey &key)
{
    for (int b = 1; b <= bases::BaseCount; ++b) {
        QString pictures;
        try {
            pictures = key.readString(QStringLiteral("PathPicturesBase%1").arg(b));
        } catch (const StoreError &) {
            continue;
        }
        if (!pictures.isEmpty())
            wholefile::removeStoppedWrites(shell::withTrailingSeparator(pictures) + reports::cardHtmlFileName(b));
    }
}

} // namespace

void TForm1::FormCreate()
{
    using namespace shell;
    using namespace language;
    app().setFormReady(true);
    // The window is not visible yet: no page handler runs here.
    m_pageTabs->setCurrentWidget(cardPage());
    m_managementPage->tabs()->setCurrentWidget(settingsPage());
    m_lastPage = 0;
    app().setPictureFlags(true, false, false);

    settings::AppPathsKey key;
    const bool opened = key.isOpen();
    // The language read takes effect once the other settings are read.
    QString language;
    if (opened) {
        const QString exe = key.readString(QString());
        app().setInstallDir(exe.isEmpty() ? QString() : shell::withTrailingSeparator(QFileInfo(exe).path()));
        language = key.readString(QStringLiteral("Language"));
        settingsPage()->setBackupOnCloseBox(readStartupInteger(key, QStringLiteral("Backup")) != 0);
        settingsPage()->setPicture1AsIconBox(readStartupInteger(key, QStringLiteral("Ima1_icone")) != 0);
        app().session().setNumber(readStartupInteger(key, QStringLiteral("LastUsed")));
        app().session().setDatabaseFolder(shell::withTrailingSeparator(key.readString(QStringLiteral("PathDatabase"))));
        const bases::FolderClaim claim = app().session().claimDatabaseFolder();
        if (!claim.ours) {
            // The question speaks the language just read, its buttons too.
            if (!language.isEmpty())
                language::setCode(language.at(0));
            useQtTranslation(french());
            if (prompts::current().ask(bases::otherCopyQuestion(app().session().databaseFolder(), claim), prompts::Icon::Warning,
                                       prompts::Answer::Yes, prompts::Answer::No)
                == prompts::Answer::Yes) {
                app().setQuitAtStart(true);
                return;
            }
        } else {
            // A replacement stopped half-way is put right before any base is
            // read; what that wrote to the settings is read afresh. What the
            // other stopped writes left goes too. Never while another copy
            // holds the folder: its files in the making look the same.
            for (const QString &recovered : bases::recoverBaseFiles(app().session().databaseFolder()))
                prompts::message(recovered);
            backup::removeStoppedBackups(app().session().databaseFolder());
            wholefile::removeStoppedWrites(key.path());
            removeStoppedCardHtml(key);
        }
        key = settings::AppPathsKey();
        const int n = app().session().number();
        if (bases::isBaseNumber(n))
            app().session().setPicturesFolder(shell::withTrailingSeparator(key.readString(QStringLiteral("PathPicturesBase%1").arg(n))));
        else
            prompts::message(QStringLiteral("Base inconnue.  Erreur 34"));
        app().setWindowColor(quint32(readStartupInteger(key, QStringLiteral("Color"))));
        for (int s = 1; s <= fields::SlotCount; ++s)
            app().setLabelColor(s, quint32(readStartupInteger(key, QStringLiteral("L%1Color").arg(fields::twoDigits(s)))));
        app().setSkinEnabled(readStartupInteger(key, QStringLiteral("Skin")));
        setSkinActive(app().shell().SkinEnabled != 0);
        settingsPage()->setSkinBox(app().shell().SkinEnabled != 0);
        ApplyColors();
        for (QPushButton *button : m_baseButtons) {
            button->setVisible(true);
            button->setEnabled(true);
        }
        app().session().readIdentity(key);
        if (bases::isBaseNumber(n)) {
            baseButton(n)->setEnabled(false);
        } else {
            prompts::message(QStringLiteral("Base inconnue.  Erreur 27"));
        }
    } else {
        prompts::message(tr2(QStringLiteral("La clé App Paths\\Vitrorama_V2.6 n'existe pas"),
                             QStringLiteral("The registry key App Paths\\Vitrorama_V2.6 does not exist")));
        // The installer's choices for what the missing key would have held.
        app().session().setDatabaseFolder(QString());
        app().session().setPicturesFolder(QString());
        language = QStringLiteral("E");
        app().setSkinEnabled(1);
        app().setWindowColor(defaults::WindowColor);
        for (int s = 1; s <= fields::SlotCount; ++s)
            app().setLabelColor(s, defaults::LabelColor);
        ApplyColors();
    }
    app().setLanguage(language);
    useQtTranslation(french());
    if (!key.droppedValues().isEmpty())
        prompts::message(key.droppedMessage(french()));

    m_mainList->showColumnButtons(app().session().captions());
    queryPage()->fitGridToEditor();
    shell::installHintHandler(*this, [this](const QString &hint) { ShowApplicationHint(hint); });
}

void TForm1::FormShow()
{
    using namespace shell;
    using namespace language;
    QTableView *list = m_mainList->grid();
    app().base().mainList().setTitleColor(1, QColor(0x00, 0xFF, 0x00));
    app().base().mainList().setTitleColor(3, palette().color(QPalette::Button));
    // Alias is the list's second column at first.
    m_mainList->columnButton(8)->setEnabled(false);

    UpdateRecordCountLine();
    const QString any = tr2(QStringLiteral("JOKERS :    %   = n'importe quel nombre de caractères"),
                            QStringLiteral("JOKERS :    %   = any number of characters"));
    const QString single = tr2(QStringLiteral(" _   =  n'importe quel caractère"),
                               QStringLiteral(" _   =  any single character"));
    searchPage()->prepareFirstShow(any, single);
    queryPage()->setWildcardTexts(any, single);

    app().base().buildUpdateStatements();
    app().setSortDescendingNext(false);
    // Without the settings the buttons name no base.
    for (int b = 1; b <= bases::BaseCount; ++b)
        setBaseButtonHint(b, app().session().baseName(b));

    // A base that could not be opened was reported by the card page already;
    // the rest of the first show still runs so the window is whole.
    const bool baseOpen = app().base().table().isOpen();
    if (baseOpen)
        RefreshRecordView();
    emit firstShowing(app().shell().LanguageSetting != QLatin1String("F") && app().shell().LanguageSetting != QLatin1String("E"));
    ApplyLanguageTexts();
    list->setFocus();
    if (baseOpen)
        cardPage()->onShown();
    ui::setBackground(this, ui::fromBgr(app().shell().WindowColor));
    toolsPage()->hideProgressBars();
    exchangePage()->showTableListHeader();
}

void TForm1::UpdateRecordCountLine()
{
    using namespace shell;
    using namespace language;
    const int count = app().base().table().isOpen() ? app().base().table().recordCount() : 0;
    app().setRecordCountText(QString::number(count) + tr2(QStringLiteral("  enregistrements"), QStringLiteral("  records")));
}
