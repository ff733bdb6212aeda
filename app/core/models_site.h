#pragma once

#include "column_map.h"
#include "main.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace velmor {

enum class SiteStatus { planned, inProgress, suspended, done };

enum class ReportType { work, intervention, observation };

inline constexpr std::array<SiteStatus, 4> siteStatuses {
    SiteStatus::planned, SiteStatus::inProgress, SiteStatus::suspended, SiteStatus::done};
inline constexpr std::array<ReportType, 3> reportTypes {ReportType::work, ReportType::intervention,
                                                        ReportType::observation};

// The value stored under `name`, else `planned` / `work`.
VELMOR_APP_EXPORT SiteStatus siteStatusOf(const QString &name);
VELMOR_APP_EXPORT ReportType reportTypeOf(const QString &name);

// "planned", "inProgress", … / "work", "intervention", "observation".
VELMOR_APP_EXPORT QString storedName(SiteStatus status);
VELMOR_APP_EXPORT QString storedName(ReportType type);

// "À venir", "En cours", "Suspendu", "Terminé".
VELMOR_APP_EXPORT QString label(SiteStatus status);
// "Bon de travail", "Bon d'intervention", "Observation".
VELMOR_APP_EXPORT QString label(ReportType type);
// The prefix of report numbers and file names: "BT", "BI", "OB".
VELMOR_APP_EXPORT QString prefix(ReportType type);
// The printed document's title: "BON DE TRAVAIL", "BON D'INTERVENTION",
// "RAPPORT D’OBSERVATION".
VELMOR_APP_EXPORT QString title(ReportType type);

// The site records read leniently: a text column takes any value as text, a
// real column gives 0 for anything that is not a number, an unreadable date
// gives no date (or now, where a date is required). Ids must still be
// integers: fromMap throws ColumnMapError otherwise.

struct VELMOR_APP_EXPORT Site
{
    std::optional<qint64> id;
    QString name;
    QString clientName;
    QString clientPhone;
    QString address;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    double budget = 0;
    QString currency = QStringLiteral("USD");
    SiteStatus status = SiteStatus::planned;
    std::optional<qint64> quoteId; // the quote the site was made from
    QString notes;
    // Filled by the site list query only; never written back.
    double spent = 0;
    qint64 tasksDone = 0;
    qint64 tasksTotal = 0;

    static Site fromMap(const ColumnMap &map);
    // "id", "name", "client_name", "client_phone", "address", "start_date",
    // "end_date" (NULL when none), "budget", "currency", "status", "quote_id", "notes".
    ColumnMap toMap() const;
    // Not done, with an end date, and Clock::now() later than the end date plus 24 hours.
    bool late() const;

    bool operator==(const Site &other) const = default;
};

struct VELMOR_APP_EXPORT SiteReport
{
    std::optional<qint64> id;
    qint64 siteId = 0;
    ReportType type = ReportType::work;
    QString number; // given at the first save
    QDateTime date;
    QString title;
    QString faultType;
    QString description;
    QString actions;
    QString technician;
    double hours = 0;
    QString clientName;
    QString clientSignature; // Base64 of a PNG, or empty
    QStringList photos; // Base64 of each image file; stored as a JSON array

    // An absent or unreadable date reads as Clock::now(); "photos" that are not
    // a JSON array read as no photos.
    static SiteReport fromMap(const ColumnMap &map);
    // "id", "site_id", "type", "number", "date", "title", "fault_type",
    // "description", "actions", "technician", "hours", "client_name",
    // "client_signature", "photos".
    ColumnMap toMap() const;

    bool operator==(const SiteReport &other) const = default;
};

struct VELMOR_APP_EXPORT SiteTask
{
    std::optional<qint64> id;
    qint64 siteId = 0;
    QString title;
    QString assignee;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    bool done = false;

    static SiteTask fromMap(const ColumnMap &map); // "done" is yes only when 1
    // "id", "site_id", "title", "assignee", "start_date", "end_date" (NULL when
    // none), "done" (1 or 0).
    ColumnMap toMap() const;
    // Not done, with an end date, and Clock::now() later than the end date plus 24 hours.
    bool late() const;

    bool operator==(const SiteTask &other) const = default;
};

struct VELMOR_APP_EXPORT Expense
{
    std::optional<qint64> id;
    qint64 siteId = 0;
    QDateTime date;
    QString category = QStringLiteral("Divers");
    QString description;
    double amount = 0; // in the site's currency
    QString photo; // Base64 of the receipt image, or empty

    static Expense fromMap(const ColumnMap &map); // an absent date reads as Clock::now()
    // "id", "site_id", "date", "category", "description", "amount", "photo".
    ColumnMap toMap() const;

    bool operator==(const Expense &other) const = default;
};

// The sum of the amounts per category (exact text), each category in the
// order in which it first occurs in `expenses`.
VELMOR_APP_EXPORT QList<std::pair<QString, double>> categoryTotals(const QList<Expense> &expenses);

} // namespace velmor
