/*
 * Ties the data module to the open base's identity. openTable points the table and main list at
 * base n. open adds the captions, name and picture folder from one settings key and records
 * LastUsed. installReplacement hands the file swap to bases::installBase, then reopens with the
 * new identity or the old one. A Changing guard keeps isChangingBase true until opened or replaced
 * is emitted. showCaptions pads the captions and recomputes the private flags before the pages
 * hear of them, and only one job is held at a time.
 */
#include "bases/basesession.h"

#include "bases/captions.h"
#include "bases/datamodule.h"
#include "bases/baseswitch.h"
#include "bases/emptying.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"

#include <QDir>

#include <optional>

namespace {

// The design captions, one per SlotOrder entry in slot order; they stand until a base's own
// captions are read.
QStringList designCaptions()
{
    QStringList captions;
    for (const fields::Slot &s : fields::SlotOrder)
        captions << QString::fromUtf8(s.designCaption);
    return captions;
}

const QString MainListOrder = QStringLiteral("Reference, Country");

// An empty folder stays empty rather than becoming a bare "/", and either separator counts as
// already there: "C:\pics" becomes "C:\pics/", "C:\pics\" is kept.
QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// For base 3 this reads the key "NameBase3".
QString storedName(const settings::AppPathsKey &key, int n)
{
    return key.readString(QStringLiteral("NameBase%1").arg(n));
}

} // namespace

// Marks a base change for its whole length, however it ends.
struct BaseSession::Changing {
    // A count rather than a flag, dropped in the destructor, so a throw anywhere in an open or
    // replacement cannot leave isChangingBase true.
    explicit Changing(BaseSession &s) : session(s) { ++session.m_changing; }
    ~Changing() { --session.m_changing; }
    Changing(const Changing &) = delete;
    Changing &operator=(const Changing &) = delete;
    BaseSession &session;
};

BaseSession::BaseSession()
    : m_captions(designCaptions())
{
}

BaseSession::~BaseSession() = default;

DataModule &BaseSession::data()
{
    Q_ASSERT(m_data);
    return *m_data;
}

DataModule &BaseSession::makeData()
{
    // The old module is destroyed before the new one is built, so two never exist at once.
    m_data.reset();
    m_data = std::make_unique<DataModule>();
    return *m_data;
}

void BaseSession::dropData()
{
    m_data.reset();
    // The lock goes only after the data module, whose closing still writes to the bases.
    m_basesLock.release();
}

bases::FolderClaim BaseSession::claimDatabaseFolder()
{
    return m_basesLock.claim(m_databaseFolder);
}

QString BaseSession::baseName(int n) const
{
    // A number outside 1..BaseCount gives an empty name instead of indexing the array.
    return bases::isBaseNumber(n) ? m_baseNames[n] : QString();
}

QString BaseSession::caption(int slot) const
{
    // Slots are 1-based; value() gives an empty caption for slot 0 or 25 instead of failing.
    return m_captions.value(slot - 1);
}

void BaseSession::setNumber(int n)
{
    // No signal when the number is unchanged.
    if (n == m_number)
        return;
    m_number = n;
    emit numberChanged(n);
}

void BaseSession::setDatabaseFolder(const QString &folder)
{
    m_databaseFolder = folder;
}

void BaseSession::setPicturesFolder(const QString &folder)
{
    m_picturesFolder = folder;
}

void BaseSession::readIdentity(const settings::AppPathsKey &key)
{
    for (int b = 1; b <= bases::BaseCount; ++b)
        setBaseName(b, storedName(key, b));
    if (!hasBaseNumber())
        return;
    showCaptions(bases::readBaseCaptions(key, m_number));
    setName(storedName(key, m_number));
}

void BaseSession::showCaptions(const QStringList &captions, CaptionChange change)
{
    m_captions = captions;
    // Padding lets caption(slot) answer for every slot even when fewer captions were stored.
    while (m_captions.size() < fields::SlotCount)
        m_captions << QString();
    // k walks card order; each position's field is looked up by name to find its slot. A caption
    // "_Price" marks it private, and an empty caption keeps the old flag.
    for (int k = 1; k <= fields::SlotCount; ++k) {
        const fields::Slot *slot = fields::slotByField(QLatin1String(fields::CardOrder[k - 1]));
        const QString c = caption(slot->number);
        if (!c.isEmpty())
            m_private[k] = c.startsWith(QLatin1Char('_'));
    }
    emit captionsChanged(m_captions, change);
}

void BaseSession::typeName(const QString &name)
{
    m_name = name;
}

void BaseSession::setName(const QString &name)
{
    m_name = name;
    m_shownName = name;
    emit nameChanged(name);
}

void BaseSession::setBaseName(int n, const QString &name)
{
    m_baseNames[n] = name;
    emit baseNameChanged(n, name);
}

void BaseSession::openTable(int n)
{
    // Relative picture names of a base without a picture folder are then
    // found beside the base files.
    if (!m_databaseFolder.isEmpty())
        QDir::setCurrent(m_databaseFolder);
    DataModule &d = data();
    const QString table = basestore::tableName(n);
    d.table().setTableName(table);
    // The list is closed before its statement changes. The number is set before the table opens,
    // so a throw there leaves m_number at n, which open's catch undoes.
    if (d.mainList().isActive())
        d.mainList().close();
    d.mainList().setStatement(table, MainListOrder);
    setNumber(n);
    d.table().open();
    d.mainList().open();
}

void BaseSession::open(int n, bool listJustRead)
{
    if (!bases::isBaseNumber(n))
        throw VitroError(QStringLiteral("Base inconnue."));
    emit opening(n);
    DataModule &d = data();
    std::optional<Changing> changing(std::in_place, *this);
    // Reading the list of 100,000 records is most of a switch: a list read
    // on this very base a moment ago only goes back to its first record.
    const bool reread = !listJustRead || n != m_number || !d.table().isOpen() || !d.mainList().isActive();
    // Datasets are closed only when the list is to be read again.
    if (reread && d.table().isOpen())
        d.closeBaseDatasets();
    const int previous = m_number;
    d.table().setDatabaseName(m_databaseFolder);
    try {
        if (reread)
            openTable(n);
        else
            d.mainList().setCurrentRow(d.mainList().rowCount() > 0 ? 0 : -1);
    } catch (...) {
        // Nothing is created, and the previous base's number comes back
        // (its captions, name and settings untouched).
        d.closeBaseDatasets();
        setNumber(previous);
        throw;
    }
    // The statements follow the open table at once: a settings error later
    // in the switch must not leave them writing to the previous base.
    d.buildUpdateStatements();

    // One opening of the settings for every read and the one write.
    settings::AppPathsKey key;
    showCaptions(bases::readBaseCaptions(key, n), CaptionChange::Opened);
    setName(storedName(key, n));
    setPicturesFolder(withTrailingSeparator(key.readString(QStringLiteral("PathPicturesBase%1").arg(n))));
    // After openTable m_number is n; when nothing was reread n already equalled it.
    key.writeInteger(QStringLiteral("LastUsed"), m_number);
    // The guard drops before opened, so listeners see isChangingBase false.
    changing.reset();
    emit opened(n);
}

void BaseSession::reopen(int n, const bases::BaseIdentity *identity)
{
    data().table().setDatabaseName(m_databaseFolder);
    openTable(n);
    data().buildUpdateStatements();
    if (identity) {
        showCaptions(identity->captions, CaptionChange::Replaced);
        setName(identity->name);
        setBaseName(n, identity->name);
    }
}

QString BaseSession::installReplacement(int n, const QString &newFile, const bases::BaseIdentity &identity)
{
    std::optional<Changing> changing(std::in_place, *this);
    bases::Installation done = bases::installBase(data(), m_databaseFolder, n, newFile, identity);
    if (!done.failure) {
        try {
            reopen(n, &done.identity);
            changing.reset();
            emit replaced(n, true);
            return done.oldBaseWentTo;
        } catch (...) {
            // A reopen that fails after a good install is handled like a failed install: a second
            // reopen follows.
            done.failure = std::current_exception();
        }
    }
    // Before the rename the old base is still in place and comes back as it
    // was; after it the new content is in place and is shown.
    if (!changing)
        changing.emplace(*this);
    try {
        // The new identity is shown only when the rename happened; otherwise the old base reopens
        // with its stored captions untouched.
        reopen(n, done.newBaseInPlace ? &done.identity : nullptr);
        changing.reset();
        emit replaced(n, done.newBaseInPlace);
    } catch (const VitroError &) {
    }
    std::rethrow_exception(done.failure);
}

bases::ReplaceResult BaseSession::replaceContent(const std::function<bool(bases::NewBaseFile &, bases::BaseIdentity &)> &produce)
{
    const int n = m_number;
    if (!bases::isBaseNumber(n))
        throw VitroError(QStringLiteral("Base inconnue."));
    bases::BaseIdentity identity;
    // fillNewBase gives no file on abort, and installNewBase then returns Aborted with 0 records.
    return installNewBase(bases::fillNewBase(m_databaseFolder, n, produce, identity), identity);
}

bases::ReplaceResult BaseSession::installNewBase(std::unique_ptr<bases::NewBaseFile> file, const bases::BaseIdentity &identity)
{
    bases::ReplaceResult result;
    if (!file)
        return result;
    // The file was made for the base open when the command began; the
    // commands that could switch bases are out of use meanwhile.
    if (file->base() != m_number)
        throw VitroError(QStringLiteral("Base inconnue."));
    result.records = file->count();
    result.oldBaseWentTo = installReplacement(m_number, file->path(), identity);
    result.outcome = bases::ReplaceOutcome::Replaced;
    return result;
}

void BaseSession::beginJob(Job &job)
{
    // One job at a time.
    Q_ASSERT(!m_job);
    m_job = &job;
    emit busyChanged(true);
}

void BaseSession::endJob(Job &job)
{
    // An end from a job that is not the current one is ignored, so it cannot clear another job's
    // busy state.
    if (m_job != &job)
        return;
    m_job = nullptr;
    emit busyChanged(false);
}

void BaseSession::markEmptied(bool french)
{
    const int n = m_number;
    const QStringList blank(fields::SlotCount, QString());
    m_name.clear();
    {
        settings::AppPathsKey key;
        // The blank captions and the emptied name are stored and set only when BaseNumberSwitch(n,
        // 37) allows. The name is stored in French and shown in the language given; the captions
        // go blank on screen either way.
        if (bases::BaseNumberSwitch(n, 37)) {
            bases::writeBaseCaptions(key, n, blank, bases::emptiedBaseName(n, true));
            const QString shown = bases::emptiedBaseName(n, french);
            setBaseName(n, shown);
            setName(shown);
        }
    }
    showCaptions(blank, CaptionChange::Emptied);
    emit emptied(n);
}

void BaseSession::saveCaptions(const QStringList &captions, const QString &name)
{
    const int n = m_number;
    {
        settings::AppPathsKey key;
        // Storing depends on BaseNumberSwitch(n, 36). The captions and name are shown afterwards
        // whatever it returns, but the button's name changes only when they were stored.
        if (bases::BaseNumberSwitch(n, 36)) {
            bases::writeBaseCaptions(key, n, captions, name);
            setBaseName(n, name);
        }
    }
    showCaptions(captions, CaptionChange::Edited);
    setName(name);
}
