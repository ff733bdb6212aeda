import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The top of the sheet of a quote or an invoice: letterhead, client and
// subject, currency and the owner's terms (`terms`), the section title and
// (wide) the table header.
SheetStrip {
    id: top

    required property QuoteBodyEditor body
    required property string companyName
    required property string logo
    required property string number
    required property string date
    property string heading: "DEVIS"
    property alias terms: fields.terms
    property bool wide: true

    function focusLast() {
        fields.focusLast()
    }

    roundTop: true
    topPadding: wide ? 28 : 16

    ColumnLayout {
        width: top.innerWidth
        spacing: 0

        QuoteLetterhead {
            Layout.fillWidth: true
            heading: top.heading
            companyName: top.companyName
            logo: top.logo
            number: top.number
            date: top.date
        }
        QuoteClientRows {
            id: fields
            Layout.fillWidth: true
            body: top.body
            wide: top.wide
        }
        Label {
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            text: "MATÉRIELS ET FOURNITURES"
            font.pixelSize: Theme.bodySize
            font.bold: true
            font.letterSpacing: 1.2
            color: Theme.primary
        }
        QuoteTableHeader {
            objectName: "tableHeader"
            visible: top.wide
            Layout.fillWidth: true
            currency: top.body.currency
            readOnly: top.body.readOnly
        }
    }
}
