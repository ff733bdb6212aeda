#pragma once

#include "format.h"
#include "main.h"
#include "models.h"
#include "settings.h"
#include "ui.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>

namespace velmor {

// The settings page: the company's identity, its images, the defaults of new
// quotes and the exchange rates. The images and the default currency are
// stored as soon as they are chosen; the typed fields, the two amount modes
// and the rates wait for saveAll, which stores only those the person changed,
// and none over another workstation's change made since the page read it.
// Leaving with typed changes asks whether to store them rather than dropping
// what was typed.
class VELMOR_APP_EXPORT SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY dirtyChanged)
    // One entry per image tile, in their order: key, title, subtitle,
    // drawable (the signature), image (an address, empty for the placeholder),
    // removable (something is stored, readable or not).
    Q_PROPERTY(QVariantList images READ images NOTIFY imagesChanged)
    Q_PROPERTY(QStringList currencyOptions READ currencyOptions CONSTANT)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY currencyChanged)
    // 0 for percent ("%"), 1 for amount ("Montant").
    Q_PROPERTY(int laborMode READ laborMode WRITE setLaborMode NOTIFY modesChanged)
    Q_PROPERTY(
        int contingencyMode READ contingencyMode WRITE setContingencyMode NOTIFY modesChanged)
    // The currencies that have a rate field (all but the dollar), in table order.
    Q_PROPERTY(QStringList rateCodes READ rateCodes CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    // The maker's web site as the footer shows it ("www.…", not its address).
    Q_PROPERTY(QString makerWebsite READ makerWebsite CONSTANT)
    // Each number field whose text cannot be read (the tax, labour,
    // contingencies, a rate), by key, with the short text shown under it.
    // A stored value an earlier version kept unreadable shows here too.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)

public:
    // Pictures are refused above this many bytes (decimal megabytes).
    static constexpr qsizetype maxImageBytes = 2'000'000;

    // Reads the stored values into the fields.
    explicit SettingsController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    bool isDirty() const { return m_dirty; }
    QVariantList images() const;
    QStringList currencyOptions() const;
    int currencyIndex() const;
    int laborMode() const { return int(m_laborMode); }
    int contingencyMode() const { return int(m_contingencyMode); }
    void setLaborMode(int mode);
    void setContingencyMode(int mode);
    QStringList rateCodes() const;
    QString versionLine() const;
    QString makerWebsite() const;
    QVariantMap errors() const;

    // The field of `key` (a setting of the form, or "rate_" + code), as typed.
    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE void edit(const QString &key, const QString &text);

    // Stores the fields, rates and modes the person changed, in one batch;
    // false when a number field cannot be read or the store refused it (the
    // person is told which field, or why), or when another workstation
    // changed one of them since the page read it: the others are stored, and
    // the person chooses between that workstation's values and their own.
    Q_INVOKABLE bool saveAll();
    Q_INVOKABLE void chooseCurrency(int index);
    QCoro::Task<> pickImage(QString key);
    Q_INVOKABLE void removeImage(const QString &key);
    QCoro::Task<> drawSignature();
    // Closes the page, asking first about typed changes: stored, dropped, or
    // the page stays when the question is dismissed or the store refuses.
    QCoro::Task<> leave();

    // Gestures of the view.
    Q_INVOKABLE void pickImageClicked(const QString &key);
    Q_INVOKABLE void drawSignatureClicked();
    Q_INVOKABLE void backRequested();

signals:
    void uiChanged();
    void dirtyChanged();
    void imagesChanged();
    void currencyChanged();
    void modesChanged();
    void errorsChanged();
    // The fields show other texts than typed: those stored, or read again.
    void fieldsChanged();
    // After each save-all that reached the store.
    void saved();
    // The page may go.
    void closeRequested();

private:
    QStringList formKeys() const;
    // The number fields with the names a message gives them, in page order.
    QList<std::pair<QString, QString>> numberFields() const;
    // Why the number field of `key` cannot be read; empty when it can.
    QString numberError(const QString &key) const;
    void setMode(AmountMode &mode, int index);
    // The settings of the form whose field or mode differs from what the page
    // read.
    QList<Settings::Change> changes() const;
    // The page holds `value`, stored, for `key`: as read and as shown.
    void holdStored(const QString &key, const QString &value);
    void holdStored(const Settings::Entries &entries);
    // Tells that the settings `left` were changed on another workstation
    // (the other changes stored when `othersStored`) and lets the person
    // show those values or store theirs over them.
    void offerOtherWorkstationsValues(const Settings::Entries &left, bool othersStored);
    void setDirty(bool dirty);
    void storeImage(const QString &key, const QByteArray &bytes);
    // Runs a write of the store; a refusal is told with its reason.
    bool tryStore(const std::function<void()> &write);

    QPointer<Ui> m_ui;
    QHash<QString, QString> m_texts;
    // The stored texts of the form's settings, modes included, as the page
    // read them or last stored them.
    QHash<QString, QString> m_read;
    AmountMode m_laborMode = AmountMode::percent;
    AmountMode m_contingencyMode = AmountMode::percent;
    bool m_dirty = false;
};

} // namespace velmor
