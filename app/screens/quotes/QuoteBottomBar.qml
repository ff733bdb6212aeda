import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The bar pinned under the quote: the total at the left, the preview and the
// "Envoyer" buttons at the right.
ToolBar {
    id: bar

    required property QuoteEditController controller

    implicitHeight: 72
    Material.background: Theme.surface
    Material.elevation: 6

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Label {
                objectName: "barLabel"
                text: bar.controller.body.totals.barLabel
                font.pixelSize: Theme.smallSize
                color: Theme.mutedText
            }
            Label {
                objectName: "barTotal"
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                text: bar.controller.body.totals.total
                font.pixelSize: 24
                font.bold: true
                color: Theme.primary
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                verticalAlignment: Text.AlignVCenter
            }
        }
        RoundButton {
            id: previewButton
            objectName: "previewButton"
            flat: true
            Material.foreground: Theme.primary
            implicitWidth: 48
            implicitHeight: 48
            icon.width: 0
            onClicked: bar.controller.previewClicked()
            ToolTip.visible: hovered
            ToolTip.text: "Aperçu / imprimer"
            Accessible.name: "Aperçu / imprimer"
            contentItem: Icon {
                name: "picture_as_pdf"
                color: Theme.primary
            }
            background: Rectangle {
                radius: width / 2
                color: previewButton.hovered ? "#EEF1F7" : "transparent"
                border.width: 1
                border.color: Theme.outline
            }
        }
        Button {
            id: sendButton
            objectName: "sendButton"
            leftPadding: 18
            rightPadding: 20
            implicitHeight: 44
            onClicked: bar.controller.shareClicked()
            background: Rectangle {
                radius: height / 2
                color: sendButton.down ? Qt.darker(Theme.primary, 1.25)
                       : sendButton.hovered || sendButton.visualFocus ? Qt.lighter(Theme.primary, 1.15) : Theme.primary
            }
            contentItem: RowLayout {
                spacing: 8

                Icon {
                    name: "send"
                    color: Theme.titleBarText
                    size: 20
                }
                Label {
                    text: "Envoyer"
                    color: Theme.titleBarText
                    font.pixelSize: Theme.bodySize + 1
                    font.weight: Font.Medium
                }
            }
        }
    }
}
