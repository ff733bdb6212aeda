import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The end of the sheet of a quote or an invoice: the two ways to add lines,
// the totals, the observations, and what the owner adds under them (a
// quote's signature, an invoice's figures). A deposit invoice, one line of a
// share of its quote, has neither the ways to add lines nor the quote's
// totals (`quoteTotals` false).
SheetStrip {
    id: bottom

    required property QuoteBodyEditor body
    property bool wide: true
    property bool quoteTotals: true
    // Shown under the totals, against the right: what an invoice adds to them.
    property alias figures: figuresLoader.sourceComponent
    default property alias extras: column.data

    // Shift+Tab from the first field of the bottom goes to the last line.
    signal tabBackward()

    function focusFirst() {
        addLineButton.forceActiveFocus()
    }

    roundBottom: true
    topPadding: 10
    bottomPadding: wide ? 28 : 16

    ColumnLayout {
        id: column
        width: bottom.innerWidth
        spacing: 12

        Flow {
            Layout.fillWidth: true
            visible: !bottom.body.readOnly && bottom.quoteTotals
            spacing: 8

            Button {
                id: addLineButton
                objectName: "addLine"
                flat: true
                Material.foreground: Theme.primary
                icon.width: 0
                onClicked: bottom.body.addLine()
                Keys.onBacktabPressed: bottom.tabBackward()
                contentItem: IconText {
                    iconName: "add"
                    text: "Ajouter une ligne"
                }
            }
            Button {
                objectName: "fromCatalog"
                flat: true
                Material.foreground: Theme.primary
                onClicked: bottom.body.catalogClicked()
                contentItem: IconText {
                    iconName: "inventory_2"
                    text: "Depuis le catalogue"
                }
            }
        }

        QuoteTotalsPanel {
            objectName: "totals"
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: Math.min(520, bottom.innerWidth)
            visible: bottom.quoteTotals
            totals: bottom.body.totals
            readOnly: bottom.body.readOnly
        }
        Loader {
            id: figuresLoader
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: Math.min(520, bottom.innerWidth)
            active: sourceComponent !== null
            visible: active
        }

        Field {
            objectName: "notes"
            Layout.fillWidth: true
            label: "Observations (délais, garantie, remarques…)"
            maxLines: 3
            readOnly: bottom.body.readOnly
            text: bottom.body.notes
            onChanged: text => bottom.body.notes = text
        }
    }
}
