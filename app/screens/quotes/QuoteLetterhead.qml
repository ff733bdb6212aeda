import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The head of the quote's sheet: the company's logo and name at the left,
// "DEVIS" with the number and the date at the right, a rule in the primary
// colour under them.
ColumnLayout {
    id: root

    required property string companyName
    // An image address; empty when there is no logo.
    required property string logo
    required property string number
    required property string date
    // "DEVIS", "FACTURE", …
    property string heading: "DEVIS"

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: 14
        spacing: 0

        Image {
            objectName: "logo"
            visible: root.logo !== ""
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.rightMargin: 10
            source: root.logo
            sourceSize.width: 88
            sourceSize.height: 88
            fillMode: Image.PreserveAspectFit
        }
        Label {
            objectName: "companyName"
            Layout.fillWidth: true
            text: root.companyName
            font.pixelSize: 17
            font.bold: true
            color: Theme.primary
            elide: Label.ElideRight
        }
        ColumnLayout {
            spacing: 1

            Label {
                Layout.alignment: Qt.AlignRight
                text: root.heading
                font.pixelSize: 20
                font.bold: true
                font.letterSpacing: 1
                color: Theme.primary
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: "N° " + root.number
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: root.date
                font.pixelSize: 12
                color: Theme.mutedText
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        implicitHeight: 2
        color: Theme.primary
    }
}
