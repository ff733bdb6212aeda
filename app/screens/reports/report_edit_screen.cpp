/*
 * Edits one site report, from loading to storing, printing or deleting it. load() puts the report
 * in m_report and copies its texts into separate fields; typing changes those fields, and
 * readFields() brings them back when save() runs. Photos, signature and date are changed in
 * m_report directly. m_dirty tells leave() whether there is anything to save, and m_revision goes
 * with each save so that a report changed elsewhere is not overwritten. The steps that wait for
 * the person are coroutines, which check through a QPointer that the controller still exists
 * before they touch it again.
 */
#include "report_edit_screen.h"

#include "db.h"
#include "format.h"
#include "site_db.h"
#include "site_pdf.h"
#include "stale_record.h"
#include "stored_image.h"
#include "text_fold.h"

#include <exception>

namespace velmor {

namespace {

// How a type of report names its fields. A field without a label is not shown
// for the type; the report keeps its stored value.
struct Presentation
{
    QString title;
    QString fault;
    QString description;
    QString actions;
    int actionsLines;
    bool hours;
};

// The texts are built once and live until the program ends, so the returned reference stays valid.
// The switch has no default, which lets a compiler warn when a new type is added without its own
// texts.
const Presentation &presentationOf(ReportType type)
{
    static const QString subject = QStringLiteral("Objet / travaux");
    static const QString problem = QStringLiteral("Constat / description du problème");
    static const Presentation work {
        .title = subject,
        .fault = QStringLiteral("Type de panne (facultatif)"),
        .description = problem,
        .actions = QStringLiteral("Travaux réalisés ou à réaliser"),
        .actionsLines = 4,
        .hours = true,
    };
    static const Presentation intervention {
        .title = subject,
        .fault = QStringLiteral("Type de panne"),
        .description = problem,
        .actions = QStringLiteral("Réparation effectuée / pièces remplacées"),
        .actionsLines = 4,
        .hours = true,
    };
    static const Presentation observation {
        .title = QStringLiteral("Objet de l’observation"),
        .fault = QString(),
        .description = QStringLiteral("Ce qui a été constaté"),
        .actions = QStringLiteral("Recommandations / suite à donner"),
        .actionsLines = 3,
        .hours = false,
    };
    switch (type) {
    case ReportType::work:
        return work;
    case ReportType::intervention:
        return intervention;
    case ReportType::observation:
        break;
    }
    return observation;
}

} // namespace

const QStringList &faultTypes()
{
    static const QStringList types {
        QStringLiteral("Court-circuit"),
        QStringLiteral("Surcharge"),
        QStringLiteral("Défaut d’isolement"),
        QStringLiteral("Coupure d’alimentation"),
        QStringLiteral("Disjonction répétée"),
        QStringLiteral("Câblage défectueux"),
        QStringLiteral("Mauvais serrage / échauffement"),
        QStringLiteral("Appareil en panne"),
        QStringLiteral("Défaut de mise à la terre"),
        QStringLiteral("Surtension / foudre"),
        QStringLiteral("Fuite (eau, gaz, fluide)"),
        QStringLiteral("Vidéosurveillance : pas d’image"),
        QStringLiteral("Réseau / communication"),
        QStringLiteral("Usure normale"),
        QStringLiteral("Autre"),
    };
    return types;
}

// These are suggestions only: readFields() stores the fault as typed, whether or not it is in the
// list.
QStringList faultTypesFor(const QString &typed)
{
    return textsHolding(faultTypes(), typed);
}

ReportEditController::ReportEditController(QObject *parent)
    : QObject(parent)
    , m_photos(m_report.photos, this)
{
    // photosChanged follows the model's own signals, so addPhoto(), removePhoto() and load() need
    // not emit it themselves.
    connect(&m_photos, &QAbstractItemModel::rowsInserted, this,
            &ReportEditController::photosChanged);
    connect(&m_photos, &QAbstractItemModel::rowsRemoved, this,
            &ReportEditController::photosChanged);
    connect(&m_photos, &QAbstractItemModel::modelReset, this, &ReportEditController::photosChanged);
}

// Set this before giving a report that has an id: setReport() needs it to say that the report is
// gone or cannot be read.
void ReportEditController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

// Loads the current report again under the new site, because the client name may come from the
// site. This refills the fields and clears m_dirty, so it belongs before any typing. It can come
// before or after setReport().
void ReportEditController::setSite(const QVariant &site)
{
    load(site.value<Site>(), m_report);
}

void ReportEditController::setReport(const QVariant &report)
{
    const SiteReport given = report.value<SiteReport>();
    // A report without an id is not in the store yet, so what was given is all there is and it is
    // taken as it stands.
    if (!given.id) {
        load(m_site, given);
        return;
    }
    // The site page lists its reports without their photos and signature:
    // a stored report is edited as the store holds it, or not at all.
    std::optional<SiteReport> stored;
    qint64 revision = 0;
    try {
        // The revision first: a save made between the two reads is then
        // taken for one made after, and refused rather than overwritten.
        revision = AppDb::instance().revision(QStringLiteral("site_reports"), *given.id);
        stored = SiteDb::instance().report(*given.id);
        if (!stored)
            m_ui->toast(QStringLiteral("Ce bon n'existe plus."));
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
    }
    if (stored)
        load(m_site, *stored, revision);
    else
        emit closeRequested();
}

void ReportEditController::load(const Site &site, const SiteReport &report,
                                std::optional<qint64> revision)
{
    // A caller that has read the revision passes it on, as setReport() does to keep its order of
    // reads. Otherwise it is looked up by id, and a report that was never stored starts at 0.
    if (!revision)
        revision = report.id
            ? AppDb::instance().revision(QStringLiteral("site_reports"), *report.id)
            : 0;
    m_revision = *revision;
    m_site = site;
    // The site and the report must be in place before the next two steps: fillFields() takes its
    // texts from both, and the photo model shows the photos of m_report.
    m_report = report;
    fillFields();
    m_photos.reset();
    setDirty(false);
    emit reportChanged();
    emit signatureChanged();
}

void ReportEditController::fillFields()
{
    m_title = m_report.title;
    m_fault = m_report.faultType;
    m_description = m_report.description;
    m_actions = m_report.actions;
    m_technician = m_report.technician;
    // Zero hours leave the field empty instead of showing a 0 that the person would have to erase.
    m_hours = m_report.hours == 0 ? QString() : qty(m_report.hours);
    // A report with no client name of its own starts with the site's. It becomes the report's own
    // name at the next save, when readFields() copies the field.
    m_clientName = m_report.clientName.isEmpty() ? m_site.clientName : m_report.clientName;
    m_signature = storedImageAddress(m_report.clientSignature);
    emit fieldsChanged();
}

// A report has no number until it is stored, so a new one shows the name of its type alone.
QString ReportEditController::pageTitle() const
{
    const QString name = label(m_report.type);
    return m_report.number.isEmpty() ? name : name + QLatin1Char(' ') + m_report.number;
}

QString ReportEditController::siteLine() const
{
    return QStringLiteral("Chantier : ") + m_site.name;
}

QString ReportEditController::titleLabel() const
{
    return presentationOf(m_report.type).title;
}

QString ReportEditController::faultLabel() const
{
    return presentationOf(m_report.type).fault;
}

QString ReportEditController::descriptionLabel() const
{
    return presentationOf(m_report.type).description;
}

QString ReportEditController::actionsLabel() const
{
    return presentationOf(m_report.type).actions;
}

int ReportEditController::actionsLines() const
{
    return presentationOf(m_report.type).actionsLines;
}

bool ReportEditController::showsHours() const
{
    return presentationOf(m_report.type).hours;
}

void ReportEditController::readFields()
{
    m_report.title = m_title.trimmed();
    m_report.faultType = m_fault.trimmed();
    m_report.description = m_description.trimmed();
    m_report.actions = m_actions.trimmed();
    m_report.technician = m_technician.trimmed();
    // Where the text gives no number, the report keeps the hours it had.
    m_report.hours = parseNum(m_hours).value_or(m_report.hours);
    m_report.clientName = m_clientName.trimmed();
}

QString ReportEditController::hoursError() const
{
    return numberError(m_hours);
}

// Returns true only once the store has taken the report; pdf() and leave() go no further without
// that. `quiet` silences only the message of success, so a refusal is always explained.
bool ReportEditController::save(bool quiet)
{
    // Checked before readFields(), so that a refused save leaves m_report as it was.
    if (!hoursError().isEmpty()) {
        m_ui->toast(QStringLiteral("Les heures ne sont pas un nombre lisible (ex. 2,5)."));
        return false;
    }
    readFields();
    try {
        SiteDb::instance().saveReport(m_report, &m_revision);
    } catch (const StaleRecord &stale) {
        m_ui->toast(stale.sqliteText());
        // The first choice reads the stored report again and drops what was typed here. The second
        // keeps what was typed and stores it as a separate report, leaving the other one alone.
        // This call returns false in both cases, so the action that asked for the save does not
        // continue.
        offerStaleChoice(
            *m_ui, *this, stale.sqliteText(), [this] { setReport(QVariant::fromValue(m_report)); },
            [this] {
                // A new report, with a number of its own taken when it is stored.
                m_report.id.reset();
                m_report.number.clear();
                // The same start that load() gives a report without an id.
                m_revision = 0;
                save(false);
            });
        return false;
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        return false;
    }
    setDirty(false);
    // The title shows the number, which a new report only gets by being stored.
    emit reportChanged();
    if (!quiet)
        m_ui->toast(pageTitle() + QStringLiteral(" enregistré."));
    return true;
}

QCoro::Task<> ReportEditController::addPhoto()
{
    // Asked before the picker opens, so nobody chooses files that cannot be added. The messages
    // here spell out the limits, so they must change together with maxPhotos and
    // maxSitePhotoBytes.
    if (m_report.photos.size() >= maxPhotos) {
        m_ui->toast(QStringLiteral("6 photos maximum par bon."));
        co_return;
    }
    QPointer self(this);
    const QList<PickedFile> files = co_await m_ui->pickFiles(FileFilter {{}, true}, true);
    if (!self || files.isEmpty())
        co_return;
    int skipped = 0;
    // Each append adds to m_report.photos, so the limit is tested against the current count. With
    // a maximum of 6 and 5 photos present, three small files give one photo added and two skipped.
    for (const PickedFile &file : std::as_const(files)) {
        // The size first: a heavy file counts as too heavy even once the report is full.
        if (file.bytes.size() > maxSitePhotoBytes || m_report.photos.size() >= maxPhotos)
            ++skipped;
        else
            m_photos.append(QString::fromLatin1(file.bytes.toBase64()));
    }
    setDirty(true);
    if (skipped > 0)
        m_ui->toast(counted(skipped, QStringLiteral("photo ignorée : trop lourde"),
                            QStringLiteral("photos ignorées : trop lourdes"))
                    + QStringLiteral(" (4 Mo max) ou limite atteinte."));
}

void ReportEditController::removePhoto(int index)
{
    if (index < 0 || index >= m_report.photos.size())
        return;
    m_photos.removeAt(index);
    setDirty(true);
}

// Waits for the signature screen and keeps the drawing as base64 text in the report. A screen
// closed without a result gives an empty byte array, which is treated like an empty pad.
QCoro::Task<> ReportEditController::sign()
{
    QPointer self(this);
    const QVariantMap title {{QStringLiteral("title"), QStringLiteral("Signature du client")}};
    const QVariant drawn = co_await m_ui->open(QStringLiteral("SignatureScreen"), title);
    if (!self)
        co_return;
    const QByteArray png = drawn.toByteArray();
    // An empty pad keeps the signature the report has.
    if (png.isEmpty())
        co_return;
    m_report.clientSignature = QString::fromLatin1(png.toBase64());
    // The view shows this address, not the report's text, so it has to be made again with each new
    // signature.
    m_signature = storedImageAddress(m_report.clientSignature);
    setDirty(true);
    emit signatureChanged();
}

QCoro::Task<> ReportEditController::deleteReport()
{
    // Never stored and untouched: there is nothing to delete or to lose.
    if (!m_report.id && !m_dirty) {
        emit closeRequested();
        co_return;
    }
    QPointer self(this);
    // A stored report is named by its type and number; a new one has no number, so the question
    // speaks of the typed text that would be lost.
    const QString question = m_report.id
        ? QStringLiteral("Supprimer ") + label(m_report.type).toLower() + QLatin1Char(' ')
            + m_report.number + QStringLiteral(" ?")
        : QStringLiteral("Supprimer ce bon ? Ce qui a été saisi sera perdu.");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self || !confirmed)
        co_return;
    // If the store refuses, the editor stays open with everything that was typed.
    try {
        if (m_report.id)
            SiteDb::instance().deleteReport(*m_report.id);
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        co_return;
    }
    // Whatever was typed goes with the report: closing must not store it again.
    setDirty(false);
    emit closeRequested();
}

QCoro::Task<> ReportEditController::pdf(DocumentUse use)
{
    // The document is made from m_report, so the typed texts must be read into it first, and a new
    // report needs the number that goes into the file name. When the save fails, save() has
    // already said why.
    if (!save(true))
        co_return;
    QPointer self(this);
    try {
        const QByteArray bytes = SitePdf::report(m_site, m_report);
        if (use == DocumentUse::share)
            co_await m_ui->share(bytes, fileName());
        else
            co_await m_ui->preview(pageTitle(), bytes, fileName());
    } catch (const std::exception &error) {
        // The error may come after the wait for the share sheet or the preview, when the
        // controller, and m_ui with it, may be gone.
        if (self)
            m_ui->toast(QString::fromUtf8(error.what()));
    }
}

QString ReportEditController::fileName() const
{
    return prefix(m_report.type) + QLatin1Char('_') + m_report.number + QStringLiteral(".pdf");
}

// An unchanged report closes without a save. A changed one closes only if the save succeeds;
// otherwise the editor stays open and nothing typed is lost.
void ReportEditController::leave()
{
    if (!m_dirty || save(true))
        emit closeRequested();
}

void ReportEditController::dateChosen(const QDateTime &date)
{
    // An invalid date leaves the report's date alone.
    if (!date.isValid())
        return;
    m_report.date = date;
    setDirty(true);
    emit reportChanged();
}

void ReportEditController::saveClicked()
{
    save();
}

// A QCoro task starts at once and runs on after the returned object is dropped, so this handler
// returns while the question is still on screen. The other handlers that start a coroutine rely on
// the same.
void ReportEditController::deleteClicked()
{
    deleteReport();
}

void ReportEditController::addPhotoClicked()
{
    addPhoto();
}

void ReportEditController::removePhotoClicked(int index)
{
    removePhoto(index);
}

void ReportEditController::photoClicked(int index)
{
    const QString source = m_photos.sourceAt(index);
    if (!source.isEmpty())
        m_ui->open(QStringLiteral("PhotoViewer"), {{QStringLiteral("source"), source}});
}

void ReportEditController::signClicked()
{
    sign();
}

void ReportEditController::previewClicked()
{
    pdf(DocumentUse::preview);
}

void ReportEditController::shareClicked()
{
    pdf(DocumentUse::share);
}

// Changes only the field; m_report follows at the next readFields(). Texts are compared untrimmed,
// so a single added space already counts as a change.
void ReportEditController::edit(QString &field, const QString &text)
{
    if (field == text)
        return;
    field = text;
    setDirty(true);
    emit fieldsChanged();
}

// Signals only a real change, so it can be called after each edit without waking the view each
// time.
void ReportEditController::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged();
}

} // namespace velmor
