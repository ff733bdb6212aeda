pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The editor of a site's field report: its texts, date, photos, the client's
// name and signature in one column at most 760 wide, the document's preview
// and "Envoyer" in a bar pinned to the bottom. Opened through AppUi with the
// `site` (a Site) and the `report` (a SiteReport; a new one has no id and no
// number); it closes with nothing, and the page below reloads.
Page {
    id: page

    property var site
    property var report

    signal done(var result)

    // The back hook: the arrow, Escape, Alt+Left and the Back key all come
    // here. The editor stores what was changed first, and stays open when
    // the store refuses it.
    function back() {
        editor.leave()
    }

    // The control that takes the focus is scrolled into view, so that Tab can
    // walk the whole form.
    function reveal(item: Item) {
        let parentItem = item
        while (parentItem && parentItem !== form)
            parentItem = parentItem.parent
        if (!parentItem)
            return
        const top = item.mapToItem(flickable.contentItem, 0, 0).y - 16
        const bottom = top + item.height + 32
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top)
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(bottom, flickable.contentHeight) - flickable.height
    }

    title: editor.pageTitle
    background: Rectangle {
        color: Theme.window
    }

    ReportEditController {
        id: editor
        ui: AppUi
        site: page.site
        report: page.report
        onCloseRequested: closing.start()
    }
    // The page closes at the event loop's next turn: a report that cannot be
    // read closes it while it is being made, before its caller listens.
    Timer {
        id: closing
        interval: 0
        onTriggered: page.done(undefined)
    }

    StackView.onActivated: forceActiveFocus()
    FocusReturn {
        scope: page
        active: page.StackView.status === StackView.Active
    }
    Connections {
        target: page.Window.window

        function onActiveFocusItemChanged() {
            page.reveal(page.Window.activeFocusItem)
        }
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+S"
        onActivated: editor.saveClicked()
    }

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: page.back()

        IconButton {
            objectName: "saveButton"
            iconName: "save"
            iconColor: Theme.titleBarText
            text: "Enregistrer"
            onClicked: editor.saveClicked()
        }
        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            iconColor: Theme.titleBarText
            text: "Supprimer"
            onClicked: editor.deleteClicked()
        }
    }

    Flickable {
        id: flickable
        objectName: "reportForm"
        anchors.fill: parent
        contentWidth: width
        // Room under the last field, so that it scrolls clear of the bar.
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: (flickable.width - width) / 2
            y: 12
            width: Math.min(760, flickable.width - 32)
            spacing: 2

            Label {
                objectName: "siteLine"
                Layout.fillWidth: true
                bottomPadding: 6
                text: editor.siteLine
                color: Theme.text
                font.pixelSize: Theme.bodySize + 1
                font.weight: Font.DemiBold
                wrapMode: Label.Wrap
            }
            DateField {
                objectName: "date"
                Layout.preferredWidth: 220
                label: "Date"
                value: editor.date
                onChanged: date => editor.dateChosen(date)
            }
            Field {
                objectName: "title"
                Layout.fillWidth: true
                label: editor.titleLabel
                text: editor.reportTitle
                onChanged: text => editor.reportTitle = text
            }
            OfferField {
                objectName: "fault"
                Layout.fillWidth: true
                visible: editor.showsFault
                label: editor.faultLabel
                text: editor.faultType
                offers: editor.faultOffers
                onQueryChanged: editor.faultQuery = query
                onChanged: text => editor.faultType = text
            }
            Field {
                objectName: "description"
                Layout.fillWidth: true
                label: editor.descriptionLabel
                maxLines: 4
                text: editor.description
                onChanged: text => editor.description = text
            }
            Field {
                objectName: "actions"
                Layout.fillWidth: true
                label: editor.actionsLabel
                maxLines: editor.actionsLines
                text: editor.actions
                onChanged: text => editor.actions = text
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: technician.implicitHeight

                Field {
                    id: technician
                    objectName: "technician"
                    width: editor.showsHours ? (parent.width - 12) * 3 / 5 : parent.width
                    label: "Technicien(s)"
                    text: editor.technician
                    onChanged: text => editor.technician = text
                }
                Field {
                    objectName: "hours"
                    x: technician.width + 12
                    width: parent.width - x
                    visible: editor.showsHours
                    label: "Temps passé (h)"
                    keyboardType: Field.Number
                    text: editor.hours
                    error: editor.hoursError
                    onChanged: text => editor.hours = text
                }
            }

            SectionTitle {
                Layout.fillWidth: true
                text: "Photos"
            }
            Flow {
                objectName: "photos"
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 10

                Repeater {
                    model: editor.photos

                    delegate: ReportPhotoTile {
                        required property int index

                        onClicked: editor.photoClicked(index)
                        onRemoveClicked: editor.removePhotoClicked(index)
                    }
                }
                OutlinedButton {
                    objectName: "addPhotoButton"
                    height: 96
                    visible: editor.canAddPhoto
                    iconName: "add_a_photo"
                    text: "Ajouter"
                    onClicked: editor.addPhotoClicked()
                }
            }

            SectionTitle {
                Layout.fillWidth: true
                text: "Validation du client"
            }
            Field {
                objectName: "clientName"
                Layout.fillWidth: true
                label: "Nom du client / représentant"
                text: editor.clientName
                onChanged: text => editor.clientName = text
            }
            RowLayout {
                Layout.topMargin: 6
                spacing: 16

                Rectangle {
                    objectName: "signature"
                    visible: editor.isSigned
                    implicitWidth: 140
                    implicitHeight: 60
                    color: Theme.surface
                    border.color: Theme.divider

                    Image {
                        anchors.fill: parent
                        anchors.margins: 1
                        source: editor.signature
                        fillMode: Image.PreserveAspectFit
                        // Decoded near the size shown, smoothly: thin strokes
                        // break up when a wide drawing is scaled down at once.
                        sourceSize.width: 2 * width
                        sourceSize.height: 2 * height
                        asynchronous: true
                    }
                }
                OutlinedButton {
                    objectName: "signButton"
                    iconName: "edit"
                    text: editor.isSigned ? "Signer à nouveau" : "Faire signer le client"
                    onClicked: editor.signClicked()
                }
            }
        }
    }

    footer: ReportBottomBar {
        objectName: "bottomBar"
        onPreviewClicked: editor.previewClicked()
        onShareClicked: editor.shareClicked()
    }
}
