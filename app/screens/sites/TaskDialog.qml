import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A task of the site's planning, new or stored, in a dialog 440 units wide.
// Opened through AppUi: "Enregistrer" closes with the task as written (and
// does nothing while the title is blank), "Annuler", Escape or a click
// outside with nothing. What the fields become is TaskForm's business.
Dialog {
    id: root

    // The task (a SiteTask).
    required property var task

    signal done(var result)

    function save() {
        if (form.accept())
            root.done(form.task)
    }

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    anchors.centerIn: parent
    width: Math.min(440, areaWidth - 24)
    contentHeight: fields.implicitHeight
    margins: 12
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: form.title
    Material.accent: Theme.primary

    onOpened: nameField.forceActiveFocus()

    TaskForm {
        id: form
        task: root.task
    }

    ScrollView {
        id: scroller
        objectName: "taskFields"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: fields
            width: scroller.availableWidth
            spacing: 0

            Field {
                id: nameField
                objectName: "name"
                Layout.fillWidth: true
                label: "Tâche (ex. Tirage des câbles RDC)"
                text: form.name
                onChanged: text => form.name = text
                onAccepted: root.save()
            }
            Field {
                objectName: "assignee"
                Layout.fillWidth: true
                label: "Responsable / équipe"
                text: form.assignee
                onChanged: text => form.assignee = text
                onAccepted: root.save()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                DateField {
                    objectName: "start"
                    Layout.fillWidth: true
                    label: "Début"
                    clearable: true
                    value: form.start
                    onChanged: date => form.start = date
                }
                DateField {
                    objectName: "end"
                    Layout.fillWidth: true
                    label: "Fin"
                    clearable: true
                    value: form.end
                    onChanged: date => form.end = date
                }
            }
            CheckBox {
                objectName: "done"
                text: "Terminée"
                checked: form.done
                Material.accent: Theme.primary
                onToggled: form.done = checked
            }
        }
    }

    footer: Pane {
        padding: 8
        rightPadding: 16
        background: null

        Row {
            anchors.right: parent.right
            spacing: 8

            Button {
                objectName: "cancelButton"
                text: "Annuler"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                onClicked: root.reject()
            }
            Button {
                objectName: "saveButton"
                text: "Enregistrer"
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.save()
            }
        }
    }
}
