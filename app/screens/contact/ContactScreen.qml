pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The maker's card: who ZELMAQ is, its two services with their WhatsApp, call
// and e-mail buttons, the coming order tracking and the web site. Tab walks
// the buttons and the web site card; Enter or Space presses them.
Page {
    id: page

    title: "ZELMAQ Group"
    background: Rectangle {
        color: Theme.window
    }

    ContactController {
        id: controller
        ui: AppUi
    }

    header: TitleBar {
        title: page.title
    }

    Flickable {
        id: scroller
        objectName: "contactScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(760, scroller.width - 32)
            spacing: 0

            Label {
                Layout.fillWidth: true
                text: "ZELMAQ GROUP SARL"
                color: Theme.primary
                font.pixelSize: Theme.largeTitleSize
                font.bold: true
                wrapMode: Label.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: "Engineering • Supply • Training • Solutions"
                color: Theme.text
                font.pixelSize: Theme.bodySize
                wrapMode: Label.Wrap
            }
            Label {
                objectName: "makerAddress"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: controller.address
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
                wrapMode: Label.Wrap
            }
            Item {
                implicitHeight: 12 - Theme.cardMargin
            }

            Repeater {
                model: controller.services

                ServiceCard {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    service: index
                    title: modelData.title
                    iconName: modelData.icon
                    description: modelData.description
                }
            }

            Card {
                objectName: "ordersCard"
                Layout.fillWidth: true

                CardLine {
                    anchors.fill: parent
                    iconName: "local_shipping"
                    title: "Mes commandes et livraisons"
                    subtitle: "Le suivi en ligne sera disponible dès la mise en service du serveur ZELMAQ."
                }
            }

            Card {
                id: websiteCard
                objectName: "websiteCard"
                Layout.fillWidth: true
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Link
                Accessible.name: "Site web et boutique"

                Keys.onReturnPressed: controller.websiteClicked()
                Keys.onEnterPressed: controller.websiteClicked()
                Keys.onSpacePressed: controller.websiteClicked()

                // The card's one child, so that the card takes its size.
                Item {
                    anchors.fill: parent
                    implicitWidth: websiteLine.implicitWidth
                    implicitHeight: websiteLine.implicitHeight

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -websiteCard.padding
                        radius: Theme.cardRadius
                        color: websiteHover.hovered ? "#0A0D3B8C" : "transparent"
                        border.width: websiteCard.visualFocus ? 2 : 0
                        border.color: Theme.primary
                    }
                    CardLine {
                        id: websiteLine
                        anchors.fill: parent
                        iconName: "language"
                        title: "Site web et boutique"
                        subtitle: controller.websiteText
                        trailingIcon: "chevron_right"
                    }
                }
                HoverHandler {
                    id: websiteHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: controller.websiteClicked()
                }
            }
        }
    }

    // One service: its symbol and title, what it answers, and the three ways
    // to reach it, wrapping onto a second line when the page is narrow.
    component ServiceCard: Card {
        id: card

        property int service
        property string title
        property string iconName
        property string description

        objectName: "serviceCard" + service

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                spacing: 10
                Icon {
                    name: card.iconName
                    color: Theme.primary
                    size: 26
                }
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    color: Theme.text
                    font.pixelSize: Theme.mediumTitleSize
                    font.weight: Font.Medium
                    wrapMode: Label.Wrap
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: card.description
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
                wrapMode: Label.Wrap
            }
            Flow {
                objectName: "serviceButtons"
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 8

                FilledButton {
                    objectName: "whatsAppButton"
                    implicitHeight: 40
                    text: "WhatsApp"
                    iconName: "chat"
                    onClicked: controller.whatsAppClicked(card.service)
                }
                OutlinedButton {
                    objectName: "callButton"
                    text: "Appeler"
                    iconName: "phone"
                    onClicked: controller.callClicked(card.service)
                }
                OutlinedButton {
                    objectName: "mailButton"
                    text: "E-mail"
                    iconName: "mail"
                    onClicked: controller.mailClicked(card.service)
                }
            }
        }
    }

    component OutlinedButton: Button {
        id: outlined

        property string iconName

        implicitHeight: 40
        leftPadding: 16
        rightPadding: 18
        Accessible.name: text
        background: Rectangle {
            radius: 8
            color: outlined.down ? "#DCE4F5" : outlined.hovered ? "#EEF1F7" : "transparent"
            border.width: outlined.visualFocus ? 2 : 1
            border.color: outlined.visualFocus ? Theme.primary : Theme.outline
        }
        contentItem: IconText {
            iconName: outlined.iconName
            text: outlined.text
        }
    }

    // A card's line: a symbol, a title and a subtitle.
    component CardLine: RowLayout {
        id: line

        property string iconName
        property string title
        property string subtitle
        property string trailingIcon

        spacing: 14

        Icon {
            name: line.iconName
            color: Theme.primary
            size: 26
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: line.title
                color: Theme.text
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.Medium
                wrapMode: Label.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: line.subtitle
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
                wrapMode: Label.Wrap
            }
        }
        Icon {
            visible: line.trailingIcon !== ""
            name: line.trailingIcon
            color: Theme.mutedText
            size: 22
        }
    }
}
