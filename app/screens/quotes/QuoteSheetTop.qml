import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The top of the quote's sheet: letterhead, client and subject, currency,
// status and validity, the section title and (wide) the table header.
SheetStrip {
    id: top

    required property QuoteEditController controller
    property bool wide: true

    // Tab from the last field of the top goes to the first line.
    signal tabForward()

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
            companyName: top.controller.companyName
            logo: top.controller.logo
            number: top.controller.number
            date: top.controller.date
        }
        QuoteClientRows {
            id: fields
            Layout.fillWidth: true
            controller: top.controller
            wide: top.wide
            onTabForward: top.tabForward()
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
            currency: top.controller.currency
        }
    }
}
