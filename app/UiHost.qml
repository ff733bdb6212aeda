import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Velmor

// Answers what the screens ask of the person through AppUi: the message bar,
// confirmations, option sheets, and components opened as popups or as pages
// pushed on `stack`. Each request is answered exactly once.
Item {
    id: host

    required property T.StackView stack
    // The pages opened through AppUi that are still on the stack, with the
    // function that answers their request.
    property var openPages: []
    readonly property alias toast: toast

    function openComponent(request) {
        const component = Qt.createComponent(request.url)
        const object = component.status === Component.Ready ? component.createObject(host, request.properties) : null
        if (!object) {
            console.warn("Impossible d'ouvrir", request.url, component.errorString())
            request.answer(undefined)
            return
        }
        let answered = false
        const finish = value => {
            if (answered)
                return
            answered = true
            request.answer(value)
        }
        if (AppUi.isPopup(object)) {
            if (object.done)
                object.done.connect(value => {
                    finish(value)
                    object.close()
                })
            object.closed.connect(() => {
                finish(undefined)
                // The shell is gone already when the program closes with the
                // popup open; the popup goes with it.
                if (host)
                    object.destroy()
            })
            object.open()
            return
        }
        if (object.done)
            object.done.connect(value => {
                finish(value)
                host.popPage(object)
            })
        openPages.push({ item: object, finish: finish })
        stack.push(object)
    }

    // Pops `page` and whatever lies over it.
    function popPage(page) {
        for (let index = stack.depth - 1; index > 0; --index) {
            if (stack.get(index, StackView.DontLoad) === page) {
                stack.pop(stack.get(index - 1, StackView.DontLoad))
                return
            }
        }
    }

    // Pages popped without a value (back key, or a page below them closed)
    // are dismissed once the stack has finished moving.
    function dismissRemovedPages() {
        if (stack.busy)
            return
        const kept = []
        for (const entry of openPages) {
            if (stack.find(item => item === entry.item, StackView.DontLoad)) {
                kept.push(entry)
            } else {
                entry.finish(undefined)
                entry.item.destroy()
            }
        }
        openPages = kept
    }

    Connections {
        target: host.stack

        function onDepthChanged() {
            host.dismissRemovedPages()
        }

        function onBusyChanged() {
            host.dismissRemovedPages()
        }
    }

    Connections {
        target: AppUi

        function onToastRequested(message) {
            toast.show(message)
        }

        function onConfirmRequested(request) {
            const dialog = confirmComponent.createObject(host, { message: request.message, ok: request.ok })
            dialog.answered.connect(yes => {
                request.answer(yes)
                if (host)
                    dialog.destroy()
            })
            dialog.open()
        }

        function onChooseRequested(request) {
            const sheet = optionSheetComponent.createObject(host, { title: request.title, options: request.options })
            sheet.answered.connect(index => {
                request.answer(index >= 0 ? index : undefined)
                if (host)
                    sheet.destroy()
            })
            sheet.open()
        }

        function onOpenRequested(request) {
            host.openComponent(request)
        }
    }

    // Going back is the page's decision (see BackHook): a page without a
    // hook closes at once, dismissed. The shell never pops a page behind its
    // back.
    function back() {
        if (stack.depth <= 1)
            return
        const page = stack.currentItem
        if (!BackHook.ask(page))
            popPage(page)
    }

    // Closing the window leaves the pushed pages one by one through their
    // back hooks, so that an editor stores what is unsaved, and then asks
    // `mayClose`, for what the page at the bottom of the stack holds. A page
    // that stays (its save refused, or it asks a question first) keeps the
    // window open once; closing again closes it all the same.
    property bool closeRefused: false
    property var mayClose: () => true

    function refuseClose(close) {
        closeRefused = true
        close.accepted = false
    }

    Connections {
        target: host.Window.window

        function onClosing(close) {
            if (host.closeRefused)
                return
            while (host.stack.depth > 1) {
                const page = host.stack.currentItem
                host.back()
                if (host.stack.currentItem === page) {
                    host.refuseClose(close)
                    return
                }
            }
            if (!host.mayClose())
                host.refuseClose(close)
        }
    }

    // The keys that go back from a pushed page. A dialog, sheet or menu open
    // over it takes Escape for itself (Qt blocks the window's shortcuts
    // while such a popup is open), and a field may claim a key first through
    // its shortcut override (the suggestions of a quote line close on Escape).
    Shortcut {
        sequences: ["Escape", "Alt+Left", "Back"]
        enabled: host.stack.depth > 1
        onActivated: host.back()
    }

    Toast {
        id: toast
        objectName: "toast"
    }

    Component {
        id: confirmComponent

        Confirm {}
    }

    Component {
        id: optionSheetComponent

        OptionSheet {}
    }
}
