import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The end of the quote's sheet: the two ways to add lines, the totals, the
// observations and the client's signature.
SheetStrip {
    id: bottom

    required property QuoteEditController controller
    property bool wide: true

    // Shift+Tab from the first field of the bottom goes to the last line.
    signal tabBackward()

    function focusFirst() {
        addLineButton.forceActiveFocus()
    }

    roundBottom: true
    topPadding: 10
    bottomPadding: wide ? 28 : 16

    ColumnLayout {
        width: bottom.innerWidth
        spacing: 12

        Flow {
            Layout.fillWidth: true
            spacing: 8

            Button {
                id: addLineButton
                objectName: "addLine"
                flat: true
                Material.foreground: Theme.primary
                icon.width: 0
                onClicked: bottom.controller.addLine()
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
                onClicked: bottom.controller.catalogClicked()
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
            totals: bottom.controller.totals
        }

        Field {
            objectName: "notes"
            Layout.fillWidth: true
            label: "Observations (délais, garantie, remarques…)"
            maxLines: 3
            text: bottom.controller.notes
            onChanged: text => bottom.controller.notes = text
        }

        RowLayout {
            objectName: "signature"
            visible: bottom.controller.signedByClient
            spacing: 8

            Icon {
                name: "check_circle"
                color: "#2E7D32"
            }
            Label {
                text: "Signé par le client"
                font.pixelSize: Theme.bodySize
                color: Theme.text
            }
            Button {
                flat: true
                text: "Retirer"
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                onClicked: bottom.controller.removeSignature()
            }
        }
    }
}
