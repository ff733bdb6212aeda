#include "settings_screen.h"

#include "config.h"
#include "currencies.h"
#include "db.h"
#include "maker_contacts.h"
#include "settings.h"
#include "stale_record.h"
#include "stored_image.h"

#include <QSet>
#include <QVersionNumber>

#include <exception>

namespace velmor {

namespace {

// The settings typed in the form's fields, in the order they are stored.
const QStringList fieldKeys = {
    QStringLiteral("company_name"),      QStringLiteral("company_slogan"),
    QStringLiteral("company_address"),   QStringLiteral("company_phone"),
    QStringLiteral("company_email"),     QStringLiteral("company_website"),
    QStringLiteral("company_legal"),     QStringLiteral("tax_label"),
    QStringLiteral("tax_percent"),       QStringLiteral("labor_value"),
    QStringLiteral("contingency_value"), QStringLiteral("validity_days"),
    QStringLiteral("payment_days"),
    QStringLiteral("quote_prefix"),      QStringLiteral("payment_terms"),
    QStringLiteral("footer_note"),
};

const QString laborModeKey = QStringLiteral("labor_mode");
const QString contingencyModeKey = QStringLiteral("contingency_mode");
const QString currencyKey = QStringLiteral("default_currency");
const QString signatureKey = QStringLiteral("signature_b64");

struct ImageTile
{
    QString key;
    QString title;
    QString subtitle;
    bool drawable = false;
};

const QList<ImageTile> imageTiles = {
    {QStringLiteral("logo_b64"), QStringLiteral("Logo"),
     QStringLiteral("Affiché à gauche de l’en-tête.")},
    {QStringLiteral("banner_b64"), QStringLiteral("Bannière d’en-tête"),
     QStringLiteral("Image complète (ex. papier à en-tête). Remplace le texte de l’en-tête.")},
    {signatureKey, QStringLiteral("Signature"),
     QStringLiteral("Dessinez-la ou importez une photo."), true},
    {QStringLiteral("stamp_b64"), QStringLiteral("Cachet / sceau"),
     QStringLiteral("Photo ou scan, de préférence sur fond blanc.")},
};

QString rateKey(const QString &code)
{
    return QStringLiteral("rate_") + code;
}

} // namespace

SettingsController::SettingsController(QObject *parent)
    : QObject(parent)
{
    const Settings &settings = Settings::instance();
    for (const QString &key : formKeys() + QStringList {laborModeKey, contingencyModeKey})
        holdStored(key, settings.get(key));
}

void SettingsController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

QVariantList SettingsController::images() const
{
    QVariantList tiles;
    for (const ImageTile &tile : imageTiles) {
        const QString stored = Settings::instance().get(tile.key);
        tiles << QVariantMap {{QStringLiteral("key"), tile.key},
                              {QStringLiteral("title"), tile.title},
                              {QStringLiteral("subtitle"), tile.subtitle},
                              {QStringLiteral("drawable"), tile.drawable},
                              {QStringLiteral("image"), storedImageAddress(stored)},
                              {QStringLiteral("removable"), !stored.isEmpty()}};
    }
    return tiles;
}

QStringList SettingsController::currencyOptions() const
{
    QStringList options;
    for (const Currency &entry : currencies())
        options << entry.label();
    return options;
}

// A stored code outside the table shows the dollar; the stored text stays
// until another entry is chosen.
int SettingsController::currencyIndex() const
{
    const QString stored = Settings::instance().get(currencyKey);
    const QList<Currency> &table = currencies();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Currency &entry) { return entry.code == stored; });
    return found == table.end() ? 0 : int(found - table.begin());
}

void SettingsController::setLaborMode(int mode)
{
    setMode(m_laborMode, mode);
}

void SettingsController::setContingencyMode(int mode)
{
    setMode(m_contingencyMode, mode);
}

void SettingsController::setMode(AmountMode &mode, int index)
{
    const AmountMode chosen = index == 1 ? AmountMode::amount : AmountMode::percent;
    if (mode == chosen)
        return;
    mode = chosen;
    setDirty(true);
    emit modesChanged();
    emit errorsChanged();
}

QStringList SettingsController::rateCodes() const
{
    QStringList codes;
    for (const Currency &entry : currencies()) {
        if (entry.code != QLatin1String("USD"))
            codes << entry.code;
    }
    return codes;
}

// The person sees the release, not the build number of the version block.
QString SettingsController::versionLine() const
{
    const QVersionNumber release
        = QVersionNumber::fromString(QString::fromUtf8(config::version)).normalized();
    const QVersionNumber shown(release.majorVersion(), release.minorVersion(),
                               release.microVersion());
    return QStringLiteral("Velmor Devis ") + shown.toString()
        + QStringLiteral(" · ZELMAQ GROUP SARL");
}

QString SettingsController::makerWebsite() const
{
    return MakerContacts::configured().websiteText;
}

QList<std::pair<QString, QString>> SettingsController::numberFields() const
{
    QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("labor_value"), QStringLiteral("Main-d’œuvre")},
        {QStringLiteral("contingency_value"), QStringLiteral("Imprévus")},
        {QStringLiteral("tax_percent"), QStringLiteral("Taux de taxe")},
        {QStringLiteral("validity_days"), QStringLiteral("Validité (jours)")},
        {QStringLiteral("payment_days"), QStringLiteral("Délai de paiement (jours)")},
    };
    for (const QString &code : rateCodes())
        fields.append({rateKey(code), QStringLiteral("Taux ") + code});
    return fields;
}

QString SettingsController::numberError(const QString &key) const
{
    const QString text = m_texts.value(key);
    if (key == QLatin1String("validity_days") || key == QLatin1String("payment_days"))
        return daysError(text);
    if (key == QLatin1String("labor_value"))
        return velmor::numberError(text, numberField(m_laborMode));
    if (key == QLatin1String("contingency_value"))
        return velmor::numberError(text, numberField(m_contingencyMode));
    if (key == QLatin1String("tax_percent"))
        return velmor::numberError(text, NumberField::percent);
    return velmor::numberError(text);
}

QVariantMap SettingsController::errors() const
{
    QVariantMap errors;
    for (const auto &[key, name] : numberFields()) {
        const QString error = numberError(key);
        if (!error.isEmpty())
            errors.insert(key, error);
    }
    return errors;
}

QString SettingsController::text(const QString &key) const
{
    return m_texts.value(key);
}

void SettingsController::edit(const QString &key, const QString &text)
{
    const auto field = m_texts.find(key);
    if (field == m_texts.end() || *field == text)
        return;
    *field = text;
    setDirty(true);
    emit errorsChanged();
}

bool SettingsController::saveAll()
{
    for (const auto &[key, name] : numberFields()) {
        if (!numberError(key).isEmpty()) {
            m_ui->toast(QStringLiteral("Nombre illisible dans «\u00A0%1\u00A0» : rien n’est "
                                       "enregistré.")
                            .arg(name));
            return false;
        }
    }
    const QList<Settings::Change> changed = changes();
    Settings::Entries left;
    if (!tryStore([&] { left = Settings::instance().saveChanges(changed); }))
        return false;
    QSet<QString> leftKeys;
    for (const auto &[key, value] : left)
        leftKeys.insert(key);
    for (const Settings::Change &change : changed) {
        if (!leftKeys.contains(change.key))
            holdStored(change.key, change.value);
    }
    emit fieldsChanged();
    if (!left.isEmpty()) {
        const bool othersStored = left.size() < changed.size();
        if (othersStored)
            emit saved();
        offerOtherWorkstationsValues(left, othersStored);
        return false;
    }
    setDirty(false);
    m_ui->toast(QStringLiteral("Paramètres enregistrés."));
    emit saved();
    return true;
}

QList<Settings::Change> SettingsController::changes() const
{
    QList<Settings::Change> changed;
    for (const QString &key : formKeys()) {
        if (m_texts.value(key) != m_read.value(key))
            changed.append({key, m_read.value(key), m_texts.value(key).trimmed()});
    }
    for (const auto &[key, mode] : {std::pair {laborModeKey, m_laborMode},
                                    std::pair {contingencyModeKey, m_contingencyMode}}) {
        if (mode != modeOf(m_read.value(key)))
            changed.append({key, m_read.value(key), storedName(mode)});
    }
    return changed;
}

void SettingsController::holdStored(const QString &key, const QString &value)
{
    m_read.insert(key, value);
    if (key == laborModeKey)
        m_laborMode = modeOf(value);
    else if (key == contingencyModeKey)
        m_contingencyMode = modeOf(value);
    else
        m_texts.insert(key, value);
}

void SettingsController::holdStored(const Settings::Entries &entries)
{
    for (const auto &[key, value] : entries)
        holdStored(key, value);
    emit fieldsChanged();
    emit modesChanged();
    emit errorsChanged();
}

void SettingsController::offerOtherWorkstationsValues(const Settings::Entries &left,
                                                      bool othersStored)
{
    QString refusal = left.size() == 1
        ? QStringLiteral("Un paramètre a été modifié sur un autre poste depuis l’ouverture de la "
                         "page : votre valeur n’est pas enregistrée.")
        : QStringLiteral("%1 paramètres ont été modifiés sur un autre poste depuis l’ouverture "
                         "de la page : vos valeurs ne sont pas enregistrées.")
              .arg(left.size());
    if (othersStored)
        refusal += QStringLiteral(" Vos autres changements sont enregistrés.");
    m_ui->toast(refusal);
    offerStaleChoice(
        *m_ui, *this, refusal,
        [this, left] {
            holdStored(left);
            setDirty(!changes().isEmpty());
        },
        {QStringLiteral("Garder mes valeurs (celles de l’autre poste sont remplacées)"),
         QStringLiteral("save")},
        [this, left] {
            for (const auto &[key, value] : left)
                m_read.insert(key, value);
            saveAll();
        });
}

void SettingsController::chooseCurrency(int index)
{
    if (index < 0 || index >= currencies().size())
        return;
    tryStore([&] { Settings::instance().set(currencyKey, currencies().at(index).code); });
    emit currencyChanged();
}

QCoro::Task<> SettingsController::pickImage(QString key)
{
    QPointer self(this);
    const QList<PickedFile> files = co_await m_ui->pickFiles(FileFilter {{}, true}, false);
    if (!self || files.isEmpty())
        co_return;
    if (files.first().bytes.size() > maxImageBytes) {
        m_ui->toast(QStringLiteral("Image trop lourde (2 Mo maximum)."));
        co_return;
    }
    storeImage(key, files.first().bytes);
}

void SettingsController::removeImage(const QString &key)
{
    storeImage(key, {});
}

// A drawn signature has no size limit: the pad makes it, not a file.
QCoro::Task<> SettingsController::drawSignature()
{
    QPointer self(this);
    const QVariantMap title {{QStringLiteral("title"), QStringLiteral("Ma signature")}};
    const QVariant drawn = co_await m_ui->open(QStringLiteral("SignatureScreen"), title);
    if (!self)
        co_return;
    const QByteArray png = drawn.toByteArray();
    // An empty pad keeps the signature already stored.
    if (!png.isEmpty())
        storeImage(signatureKey, png);
}

QCoro::Task<> SettingsController::leave()
{
    if (!m_dirty) {
        emit closeRequested();
        co_return;
    }
    QPointer self(this);
    const QVariant answer = co_await m_ui->open(QStringLiteral("SettingsLeaveDialog"));
    if (!self)
        co_return;
    const QString choice = answer.toString();
    if (choice == QLatin1String("discard") || (choice == QLatin1String("save") && saveAll()))
        emit closeRequested();
}

void SettingsController::pickImageClicked(const QString &key)
{
    pickImage(key);
}

void SettingsController::drawSignatureClicked()
{
    drawSignature();
}

void SettingsController::backRequested()
{
    leave();
}

QStringList SettingsController::formKeys() const
{
    QStringList keys = fieldKeys;
    for (const QString &code : rateCodes())
        keys << rateKey(code);
    return keys;
}

void SettingsController::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged();
}

void SettingsController::storeImage(const QString &key, const QByteArray &bytes)
{
    tryStore([&] { Settings::instance().set(key, QString::fromLatin1(bytes.toBase64())); });
    emit imagesChanged();
}

bool SettingsController::tryStore(const std::function<void()> &write)
{
    try {
        write();
    } catch (const std::exception &error) {
        m_ui->toast(refusalReason(error));
        return false;
    }
    return true;
}

} // namespace velmor
