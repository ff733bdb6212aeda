#pragma once

#include "main.h"
#include "models_site.h"
#include "report_photos_model.h"
#include "ui.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {

// The fault types the fault field offers, in their order.
VELMOR_APP_EXPORT const QStringList &faultTypes();
// Those that hold `typed`, letter case and accents aside; all of them for an
// empty text.
VELMOR_APP_EXPORT QStringList faultTypesFor(const QString &typed);

// The editor of one field report of a site: a work order, an intervention
// report or an observation. It edits the report it is given (a stored one, or
// a new one without id and number), stores it, deletes it, and makes its
// document. Leaving never asks: unsaved changes are stored quietly first, and
// a report nobody touched is left as it was (a new one is not stored).
class VELMOR_APP_EXPORT ReportEditController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    // A Site and a SiteReport held in QVariants, as the page is opened with them.
    Q_PROPERTY(QVariant site READ site WRITE setSite NOTIFY reportChanged)
    Q_PROPERTY(QVariant report READ report WRITE setReport NOTIFY reportChanged)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY dirtyChanged)

    // The type's label, then the number once the report has one.
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY reportChanged)
    Q_PROPERTY(QString siteLine READ siteLine NOTIFY reportChanged)
    Q_PROPERTY(QDateTime date READ date NOTIFY reportChanged)

    // What the report's type shows: the labels of its fields, the height of
    // the actions field, and whether it has a fault type and hours.
    Q_PROPERTY(QString titleLabel READ titleLabel NOTIFY reportChanged)
    Q_PROPERTY(QString faultLabel READ faultLabel NOTIFY reportChanged)
    Q_PROPERTY(bool showsFault READ showsFault NOTIFY reportChanged)
    Q_PROPERTY(QString descriptionLabel READ descriptionLabel NOTIFY reportChanged)
    Q_PROPERTY(QString actionsLabel READ actionsLabel NOTIFY reportChanged)
    Q_PROPERTY(int actionsLines READ actionsLines NOTIFY reportChanged)
    Q_PROPERTY(bool showsHours READ showsHours NOTIFY reportChanged)

    // The texts of the fields, as typed.
    Q_PROPERTY(QString reportTitle READ reportTitle WRITE setReportTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString faultType READ faultType WRITE setFaultType NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString actions READ actions WRITE setActions NOTIFY fieldsChanged)
    Q_PROPERTY(QString technician READ technician WRITE setTechnician NOTIFY fieldsChanged)
    Q_PROPERTY(QString hours READ hours WRITE setHours NOTIFY fieldsChanged)
    // Why the hours cannot be read, shown under their field; empty when they can.
    Q_PROPERTY(QString hoursError READ hoursError NOTIFY fieldsChanged)
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY fieldsChanged)

    // The fault types offered for the text the fault field asks about.
    Q_PROPERTY(QString faultQuery MEMBER m_faultQuery NOTIFY faultOffersChanged)
    Q_PROPERTY(QStringList faultOffers READ faultOffers NOTIFY faultOffersChanged)

    Q_PROPERTY(velmor::ReportPhotosModel *photos READ photos CONSTANT)
    Q_PROPERTY(bool canAddPhoto READ canAddPhoto NOTIFY photosChanged)
    // The client's signature as an image address; empty when unsigned.
    Q_PROPERTY(QString signature READ signature NOTIFY signatureChanged)
    Q_PROPERTY(bool isSigned READ isSigned NOTIFY signatureChanged)

public:
    static constexpr int maxPhotos = 6;

    // What the document is made for.
    enum class DocumentUse { preview, share };

    explicit ReportEditController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    QVariant site() const { return QVariant::fromValue(m_site); }
    void setSite(const QVariant &site);
    QVariant report() const { return QVariant::fromValue(m_report); }
    // Opens the editor on a new report as given, on a stored one as the store
    // holds it (with its photos and signature); a stored report that cannot
    // be read is said and closes the editor.
    void setReport(const QVariant &report);
    // Opens the editor on `report` of `site`, stored at `revision` (read now
    // when not given).
    void load(const Site &site, const SiteReport &report,
              std::optional<qint64> revision = std::nullopt);
    const SiteReport &currentReport() const { return m_report; }
    bool isDirty() const { return m_dirty; }

    QString pageTitle() const;
    QString siteLine() const;
    QDateTime date() const { return m_report.date; }

    QString titleLabel() const;
    QString faultLabel() const;
    bool showsFault() const { return !faultLabel().isEmpty(); }
    QString descriptionLabel() const;
    QString actionsLabel() const;
    int actionsLines() const;
    bool showsHours() const;

    QString reportTitle() const { return m_title; }
    QString faultType() const { return m_fault; }
    QString description() const { return m_description; }
    QString actions() const { return m_actions; }
    QString technician() const { return m_technician; }
    QString hours() const { return m_hours; }
    QString hoursError() const;
    QString clientName() const { return m_clientName; }
    void setReportTitle(const QString &text) { edit(m_title, text); }
    void setFaultType(const QString &text) { edit(m_fault, text); }
    void setDescription(const QString &text) { edit(m_description, text); }
    void setActions(const QString &text) { edit(m_actions, text); }
    void setTechnician(const QString &text) { edit(m_technician, text); }
    void setHours(const QString &text) { edit(m_hours, text); }
    void setClientName(const QString &text) { edit(m_clientName, text); }

    QStringList faultOffers() const { return faultTypesFor(m_faultQuery); }

    ReportPhotosModel *photos() { return &m_photos; }
    bool canAddPhoto() const { return m_report.photos.size() < maxPhotos; }
    QString signature() const { return m_signature; }
    bool isSigned() const { return !m_report.clientSignature.isEmpty(); }

    // Copies the texts of the fields into the report.
    void readFields();
    // Stores the report (it gets its id and number the first time); false,
    // with the store's reason shown, when the store refused it, the report
    // then staying marked as changed.
    bool save(bool quiet = false);
    QCoro::Task<> addPhoto();
    void removePhoto(int index);
    QCoro::Task<> sign();
    // Asks first, unless the report was never stored nor typed into.
    QCoro::Task<> deleteReport();
    // Stores the report quietly, then previews or shares its document.
    QCoro::Task<> pdf(DocumentUse use);
    // Leaves the editor, storing unsaved changes first; stays open when that fails.
    Q_INVOKABLE void leave();

    // Gestures of the view.
    Q_INVOKABLE void dateChosen(const QDateTime &date);
    Q_INVOKABLE void saveClicked();
    Q_INVOKABLE void deleteClicked();
    Q_INVOKABLE void addPhotoClicked();
    Q_INVOKABLE void removePhotoClicked(int index);
    Q_INVOKABLE void photoClicked(int index);
    Q_INVOKABLE void signClicked();
    Q_INVOKABLE void previewClicked();
    Q_INVOKABLE void shareClicked();

signals:
    void uiChanged();
    void reportChanged();
    void dirtyChanged();
    void fieldsChanged();
    void faultOffersChanged();
    void photosChanged();
    void signatureChanged();
    // The editor is done; the view closes the page.
    void closeRequested();

private:
    void fillFields();
    void edit(QString &field, const QString &text);
    void setDirty(bool dirty);
    // The report's file name: BT_BT-2025-0001.pdf.
    QString fileName() const;

    QPointer<Ui> m_ui;
    Site m_site;
    SiteReport m_report;
    qint64 m_revision = 0; // the stored report's, when it was read
    bool m_dirty = false;
    QString m_title;
    QString m_fault;
    QString m_description;
    QString m_actions;
    QString m_technician;
    QString m_hours;
    QString m_clientName;
    QString m_faultQuery;
    QString m_signature;
    ReportPhotosModel m_photos;
};

} // namespace velmor
