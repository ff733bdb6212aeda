/*
 * Takes a quote beyond its editor: to a job site, an order message, a client signature or an
 * invoice. The free functions work out what to create or offer and touch neither screen nor
 * database; the coroutines ask the person, store the result and open the next page. invoice and
 * createSite save the quote first and stop if that is refused, since both need its id. clientSign
 * saves after the drawing, and orderFromMaker does not save at all.
 */
#include "quote_follow_ups.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "invoice_db.h"
#include "links.h"
#include "maker_contacts.h"
#include "quote_edit_screen.h"
#include "site_db.h"

#include <QPointer>
#include <QStringList>

namespace velmor {

namespace {

QString siteNameOf(const Quote &quote)
{
    // A subject is used as it stands; only the fallbacks get the prefix, so a quote numbered 12
    // with neither subject nor client gives "Chantier 12".
    if (!quote.subject.isEmpty())
        return quote.subject;
    return QStringLiteral("Chantier ")
        + (quote.clientName.isEmpty() ? quote.number : quote.clientName);
}

} // namespace

Site siteFrom(const Quote &quote)
{
    Site site;
    site.name = siteNameOf(quote);
    site.clientName = quote.clientName;
    site.clientPhone = quote.clientPhone;
    site.address = quote.clientAddress;
    site.startDate = Clock::now();
    site.budget = quote.total();
    site.currency = quote.currency;
    site.status = SiteStatus::planned;
    // The link back to the quote exists only once the quote has an id, which is why createSite
    // saves before calling this.
    site.quoteId = quote.id;
    site.notes = QStringLiteral("Créé à partir du devis ") + quote.number + QStringLiteral(".");
    return site;
}

QString orderMessage(const Quote &quote)
{
    QStringList lines;
    for (const QuoteItem &item : quote.items) {
        // Lines typed by hand have no catalogue id and are left out; QuoteLinesModel::select is
        // what sets it.
        if (item.productRemoteId)
            lines << QStringLiteral("- ") + qty(item.qty) + QLatin1Char(' ') + item.unit
                    + QStringLiteral(" × ") + item.designation;
    }
    // This comes before the greeting is added, because orderFromMaker recognises an order without
    // products by the empty text.
    if (lines.isEmpty())
        return {};
    lines.prepend(
        QStringLiteral("Bonjour ZELMAQ, je souhaite commander le matériel suivant (devis ")
        + quote.number + QStringLiteral(") :"));
    if (!quote.clientName.isEmpty())
        lines << QStringLiteral("Projet / client : ") + quote.clientName;
    lines << QStringLiteral(
        "Merci de me confirmer la disponibilité, le prix et le délai de livraison.");
    return lines.join(QLatin1Char('\n'));
}

QList<InvoiceKind> invoiceKindsOffered(const QuoteBilling &billing)
{
    const std::optional<double> left = billing.leftToBill();
    // Zero, a negative amount and NaN all end here. An absent amount does not: what is left is
    // then unknown, and the tests below decide.
    if (left && !(*left > 0))
        return {};
    QList<InvoiceKind> kinds {InvoiceKind::deposit};
    if (billing.wholeOrBalance > 0)
        return kinds;
    // With 700 left after an issued deposit of 300, deposit and balance are offered. With nothing
    // invoiced and no draft, it is deposit and whole quote. With a draft alone, only a deposit
    // remains, so the whole quote is not billed twice.
    if (billing.deposits.total() > 0)
        kinds << InvoiceKind::balance;
    else if (billing.drafts == 0 && !(billing.invoiced > 0))
        kinds << InvoiceKind::whole;
    return kinds;
}

QCoro::Task<> QuoteFollowUps::invoice()
{
    // The save also makes sure the quote has the id that is dereferenced for billingOf.
    if (!m_editor.saveBeforeAction())
        co_return;
    QPointer editor(&m_editor);
    Ui *ui = m_editor.ui();
    // A copy, so the invoice is made from the quote as it was saved, whatever happens in the
    // editor while the sheets are open.
    const Quote quote = m_editor.quote();
    QuoteBilling billing;
    try {
        billing = InvoiceDb::instance().billingOf(*quote.id);
    } catch (const DbError &error) {
        ui->toast(refusalReason(error));
        co_return;
    }
    const QList<InvoiceKind> kinds = invoiceKindsOffered(billing);
    if (kinds.isEmpty()) {
        ui->toast(QStringLiteral("Ce devis est entièrement facturé."));
        co_return;
    }
    QList<SheetOption> options;
    // The options follow the order of kinds, so the chosen index can be used on kinds directly.
    for (InvoiceKind kind : kinds)
        options << SheetOption {label(kind), QStringLiteral("receipt_long")};
    const std::optional<int> chosen = co_await ui->choose(options, QStringLiteral("Facturer"));
    if (!editor || !chosen)
        co_return;
    Invoice draft;
    if (kinds.at(*chosen) == InvoiceKind::deposit) {
        // A deposit in percent is of the quote's total; either way it is
        // bounded by what is left to bill of it.
        const QVariantMap arguments {
            {QStringLiteral("currency"), quote.currency},
            {QStringLiteral("quoteTotal"), quote.total()},
            {QStringLiteral("leftToBill"), billing.leftToBill().value_or(quote.total())}};
        const QVariant deposit = co_await ui->open(QStringLiteral("DepositDialog"), arguments);
        // An invalid result means the dialog gave no deposit; nothing has been stored yet.
        if (!editor || !deposit.isValid())
            co_return;
        const QVariantMap typed = deposit.toMap();
        draft = InvoiceDb::depositFrom(quote, modeOf(typed.value(QStringLiteral("mode")).toString()),
                                       typed.value(QStringLiteral("value")).toDouble());
    } else {
        draft = InvoiceDb::draftFrom(quote, kinds.at(*chosen));
    }
    try {
        InvoiceDb::instance().saveDraft(draft);
    } catch (const std::exception &refusal) { // DbError, InvoiceRefused
        ui->toast(refusalReason(refusal));
        co_return;
    }
    // The page finds the draft by its id, so this must follow saveDraft.
    const QVariantMap invoice {{QStringLiteral("invoiceId"), *draft.id}};
    co_await ui->open(QStringLiteral("InvoiceEditScreen"), invoice);
}

QCoro::Task<> QuoteFollowUps::createSite()
{
    if (!m_editor.saveBeforeAction())
        co_return;
    Ui *ui = m_editor.ui();
    Site site = siteFrom(m_editor.quote());
    try {
        SiteDb::instance().saveSite(site);
    } catch (const DbError &error) {
        ui->toast(refusalReason(error));
        co_return;
    }
    // The quote is accepted only after the site is stored: a refused site leaves the status alone.
    // advanceTo saves the quote again, so it is skipped when already accepted.
    if (m_editor.quote().status != QuoteStatus::accepted)
        m_editor.advanceTo(QuoteStatus::accepted);
    ui->toast(QStringLiteral("Chantier créé. Budget : ") + money(site.budget, site.currency)
              + QStringLiteral("."));
    const QVariantMap detail {{QStringLiteral("siteId"), *site.id}};
    co_await ui->open(QStringLiteral("SiteDetailScreen"), detail);
}

QCoro::Task<> QuoteFollowUps::orderFromMaker()
{
    // The message is built from memory, so reading the typed texts is enough and a refused save
    // cannot block the order. A number that cannot be read counts with its last good value.
    m_editor.readFields();
    const QString message = orderMessage(m_editor.quote());
    Ui *ui = m_editor.ui();
    if (message.isEmpty()) {
        ui->toast(QStringLiteral("Aucun produit du catalogue ZELMAQ dans ce devis."));
        co_return;
    }
    if (!ui->openLink(whatsAppLink(MakerContacts::configured().salesNumber, message)))
        ui->toast(QStringLiteral("Impossible d'ouvrir WhatsApp."));
}

QCoro::Task<> QuoteFollowUps::clientSign()
{
    // The editor, and these follow-ups with it, may be gone once the pad closes.
    QPointer editor(&m_editor);
    const QVariantMap pad {{QStringLiteral("title"), QStringLiteral("Signature du client")}};
    const QVariant drawn = co_await editor->ui()->open(QStringLiteral("SignatureScreen"), pad);
    if (!editor)
        co_return;
    const QByteArray png = drawn.toByteArray();
    // No drawing came back, so an earlier signature stays in place.
    if (png.isEmpty())
        co_return;
    editor->setClientSignature(QString::fromLatin1(png.toBase64()));
    // On a refusal saveBeforeAction has already told the reason, so only success is announced
    // here.
    if (editor->saveBeforeAction())
        editor->ui()->toast(QStringLiteral("Signature du client ajoutée."));
}

} // namespace velmor
