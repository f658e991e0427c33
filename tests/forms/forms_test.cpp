// Forms: the cancel-mode notice of a press, exceptions of handlers, modal runs, window styles, closing,
// the order of OnCreate and OnDestroy.
#include "platform/forms/forms.h"
#include "tests/forms/support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

using namespace forms_test;

namespace {

// A custom-drawn windowed control that remembers the cancel-mode notices it gets.
class TProbe : public TCustomControl {
    T_CLASS(TProbe, TCustomControl)
public:
    explicit TProbe(TComponent* owner = nullptr) : TCustomControl(owner) { FTabStop = true; }
    static void DeclareMessages(TMessageTable<TProbe>& t) { t.On<&TProbe::CMCancelMode>(CM_CANCELMODE); }
    // Senders in order of arrival. The pointers are only compared with the controls of the test.
    std::vector<TControl*> CancelledBy;

protected:
    void CMCancelMode(TCMCancelMode& msg) { CancelledBy.push_back(msg.Sender); }
};

// A graphic control that clicks.
class TSpot : public TGraphicControl {
    // Has no window of its own, so tests click it through the form's handle, at form coordinates.
    T_CLASS(TSpot, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
};

// The layout decides what a click on the form hits. Spot covers x 150 to 190 and y 10 to 50, so
// (160, 20) lands on it, while (250, 150) misses Spot and both probes. The probes and Spot are
// owned by Form and go when it is deleted.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewForm<TForm>();
        Form->SetBounds(120, 120, 300, 200);
        First = Place(new TProbe(Form), 10, 10);
        Second = Place(new TProbe(Form), 10, 60);
        Spot = new TSpot(Form);
        Spot->SetBounds(150, 10, 40, 40);
        Spot->SetParent(Form);
        Form->Show();
        Pump();
    }
    void TearDown() override {
        delete Form;
        // OnException and the modal hook are global and may be bound to locals of the test body,
        // so both are cleared after each test, whether it set them or not.
        Application->OnException = TExceptionEvent();
        SetModalRunHook({});
    }
    TProbe* Place(TProbe* p, int left, int top) {
        p->SetBounds(left, top, 100, 40);
        p->SetParent(Form);
        return p;
    }

    TForm* Form = nullptr;
    TProbe* First = nullptr;
    TProbe* Second = nullptr;
    TSpot* Spot = nullptr;
};

TEST_F(FormTest, PressTellsTheActiveControlWhichControlWasPressed) {
    First->SetFocus();
    ASSERT_EQ(Form->ActiveControl(), First);

    Click(Second->Handle(), QPoint(5, 5));
    Click(Form->Handle(), QPoint(160, 20));  // on the graphic control
    Click(Form->Handle(), QPoint(250, 150)); // on the form itself
    // First remains the active control through all three clicks, as a press does not move the
    // focus here, so every notice goes to it. For the graphic control the sender is Spot, not the
    // form whose window took the click.
    EXPECT_EQ(First->CancelledBy, (std::vector<TControl*>{Second, Spot, Form}));
    EXPECT_TRUE(Second->CancelledBy.empty());

    // A press on the active control itself sends nothing; each button counts as a press.
    First->CancelledBy.clear();
    Click(First->Handle(), QPoint(5, 5));
    // Press and release are sent apart; one entry in the list shows that the release adds no
    // second notice.
    Press(Second->Handle(), QPoint(5, 5), Qt::RightButton);
    Release(Second->Handle(), QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(First->CancelledBy, (std::vector<TControl*>{Second}));
}

struct TRaiser {
    int Clicks = 0;
    std::vector<std::string> Errors;
    void OnClick(TObject*) {
        // Counted before the throw, so the number in the message tells which call raised it.
        ++Clicks;
        throw EInvalidOperation("clicked " + std::to_string(Clicks));
    }
    void OnException(TObject*, Exception& e) { Errors.push_back(e.Message()); }
};

TEST_F(FormTest, HandlerExceptionsReachOnExceptionAndTheApplicationGoesOn) {
    TRaiser raiser;
    Application->OnException = MethodOf<&TRaiser::OnException>(&raiser);
    Spot->SetOnClick(MethodOf<&TRaiser::OnClick>(&raiser));
    First->SetOnClick(MethodOf<&TRaiser::OnClick>(&raiser));

    Click(Form->Handle(), QPoint(160, 20));
    Click(First->Handle(), QPoint(5, 5));
    // Repeats the first click to show that an exception in a handler does not keep the same
    // control from working afterwards.
    Click(Form->Handle(), QPoint(160, 20));
    EXPECT_EQ(raiser.Errors, (std::vector<std::string>{"clicked 1", "clicked 2", "clicked 3"}));
}

TEST_F(FormTest, WithoutOnExceptionTheMessageIsShownInABox) {
    std::vector<std::string> shown;
    // Answers the box without showing it. OnException is empty here, which TearDown guarantees
    // after tests that set it.
    SetModalRunHook([&](const TModalRun& run) -> std::optional<int> {
        if (run.Kind == TModalKind::MessageBox) shown.push_back(run.Text);
        return IDOK;
    });
    TRaiser raiser;
    Spot->SetOnClick(MethodOf<&TRaiser::OnClick>(&raiser));
    Click(Form->Handle(), QPoint(160, 20));
    // The box shows the exception's message with a full stop added: "clicked 1" becomes "clicked
    // 1."
    EXPECT_EQ(shown, (std::vector<std::string>{"clicked 1."}));
}

// A modal form whose timer sets the modal result from inside the loop.
class TTimedDialog : public TForm {
    T_CLASS(TTimedDialog, TForm)
public:
    explicit TTimedDialog(TComponent* owner = nullptr) : TForm(owner) { SetBorderStyle(bsDialog); }
    static void DeclareMessages(TMessageTable<TTimedDialog>& t) { t.On<&TTimedDialog::WMTimer>(WM_TIMER); }
    bool ModalSeen = false;

protected:
    void DoShow() override {
        TForm::DoShow();
        // The timer message is delivered by the message loop, so the result is set while ShowModal
        // is running, not before it starts.
        SetTimer(Handle(), 1, 10, nullptr);
    }
    void WMTimer(TWMTimer& msg) {
        // A timer repeats until it is killed; without this the handler could run again after the
        // result is set.
        KillTimer(Handle(), msg.TimerID);
        // Read before the result is set, while the form is still in its modal state.
        ModalSeen = FormState().Contains(fsModal);
        SetModalResult(mrOk);
    }
};

TEST_F(FormTest, ShowModalReturnsTheResultSetInsideTheLoop) {
    // Owned by Form, so TearDown frees it along with the fixture's form.
    TTimedDialog* dialog = NewForm<TTimedDialog>(Form);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(dialog->ModalSeen);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->FormState().Contains(fsModal));
    // The other forms were disabled while the dialog ran, and are enabled again.
    EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    // A visible form cannot be made modal.
    Form->Show();
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

TEST_F(FormTest, OnCloseOfAModalFormMayRefuse) {
    struct TCloser {
        std::vector<TModalResult> Asked;
        TCustomForm* Dialog = nullptr;
        void OnClose(TObject*, TCloseAction& action) {
            Asked.push_back(Dialog->ModalResult());
            // The first close (the window's close button: mrCancel) is refused; the loop goes on.
            if (Asked.size() == 1) action = caNone;
        }
    } closer;
    TTimedDialog* dialog = NewForm<TTimedDialog>(Form);
    closer.Dialog = dialog;
    dialog->SetOnClose(MethodOf<&TCloser::OnClose>(&closer));
    // Posted, not sent: the message waits in the queue until ShowModal's loop takes it. Sent, it
    // would be handled before the form is modal. The refused close gives mrCancel, then the timer
    // sets mrOk and the second close goes through.
    PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(closer.Asked, (std::vector<TModalResult>{mrCancel, mrOk}));
}

TEST(FormStyles, SizeableToolWindowThatStaysOnTop) {
    TForm* form = NewForm<TForm>();
    form->SetBorderStyle(bsSizeToolWin);
    form->SetFormStyle(fsStayOnTop);
    form->Show();
    Qt::WindowFlags flags = WidgetOf(form->Handle())->windowFlags();
    // Compared under the mask because Qt's window types share bits: Qt::Tool contains the bit of
    // Qt::Window, so testing a single flag could not tell them apart.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Changed on the live window: an ordinary sizeable window that no longer stays on top.
    form->SetFormStyle(fsNormal);
    form->SetBorderStyle(bsSizeable);
    // Flags and widget are both fetched again, since the earlier value is a copy taken before the
    // change.
    flags = WidgetOf(form->Handle())->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags through QWidget::setWindowFlags hides the widget, so a form restyled
    // while shown has to be visible again afterwards.
    EXPECT_TRUE(form->Visible());
    delete form;
}

TEST(FormStyles, DialogBorderIsAQtDialog) {
    TForm* form = NewForm<TForm>();
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons({biSystemMenu});
    // The form is never shown; asking for its handle is enough to get a window with the styles set
    // so far.
    EXPECT_EQ(WidgetOf(form->Handle())->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    LONG_PTR style = GetWindowLongA(form->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    delete form;
}

TEST(FormActivation, OnActivateAndOnDeactivateFollowTheFocus) {
    std::vector<std::string> log;
    struct TLog {
        std::vector<std::string>* Log;
        void Activate(TObject* s) { Log->push_back("activate " + static_cast<TComponent*>(s)->Name()); }
        void Deactivate(TObject* s) { Log->push_back("deactivate " + static_cast<TComponent*>(s)->Name()); }
    } l{&log};
    TForm* forms[2];
    TProbe* probes[2];
    for (int i = 0; i < 2; ++i) {
        forms[i] = NewForm<TForm>();
        forms[i]->SetName("Form" + std::to_string(i));
        forms[i]->SetOnActivate(MethodOf<&TLog::Activate>(&l));
        forms[i]->SetOnDeactivate(MethodOf<&TLog::Deactivate>(&l));
        probes[i] = new TProbe(forms[i]);
        probes[i]->SetBounds(10, 10, 50, 50);
        probes[i]->SetParent(forms[i]);
        forms[i]->Show();
    }
    // The form shown last has the focus.
    EXPECT_EQ(Screen->FocusedForm(), forms[1]);
    // Drops what showing the two forms logged, so the comparison starts with Form1 active.
    log.clear();
    probes[0]->SetFocus();
    probes[1]->SetFocus();
    probes[0]->SetFocus();
    // Each move of the focus to the other form logs the loss before the gain, so three moves give
    // six entries.
    EXPECT_EQ(log, (std::vector<std::string>{"deactivate Form1", "activate Form0", "deactivate Form0",
                                             "activate Form1", "deactivate Form1", "activate Form0"}));
    EXPECT_EQ(Screen->ActiveForm(), forms[0]);
    // An inactive form remembers its own active control even though the focus is in Form0.
    EXPECT_EQ(forms[1]->ActiveControl(), probes[1]);
    delete forms[1];
    delete forms[0];
}

TEST(FormClose, ActionsAndTheMainForm) {
    struct TCloser {
        TCloseAction Action;
        // Overwrites whatever action the form proposed, so one handler serves both the refused and
        // the hiding close.
        void OnClose(TObject*, TCloseAction& action) { action = Action; }
    } closer{caHide};
    TForm* form = NewForm<TForm>();
    form->SetOnClose(MethodOf<&TCloser::OnClose>(&closer));
    form->Show();
    closer.Action = caNone;
    form->Close();
    EXPECT_TRUE(form->Visible());
    closer.Action = caHide;
    form->Close();
    EXPECT_FALSE(form->Visible());

    // The main form's close ends the application, whatever the action; the form stays.
    TApplication app;
    // Closing a main form terminates its application. A local one takes the global's place, so the
    // shared application is not left terminated for later tests.
    TApplication* saved = std::exchange(Application, &app);
    TForm* main = nullptr;
    app.CreateForm(main);
    main->Show();
    EXPECT_EQ(app.MainForm(), main);
    main->Close();
    EXPECT_TRUE(app.Terminated());
    EXPECT_TRUE(main->Visible());
    app.Run(); // returns at once: terminated
    // Put back before the local application goes out of scope, or the global would point to a dead
    // object.
    Application = saved;
    delete main;
    delete form;
}

TEST(FormClose, CaFreeReleasesTheFormOnceItsMessagesAreDone) {
    struct TCloser {
        void OnClose(TObject*, TCloseAction& action) { action = caFree; }
        void OnDestroy(TObject*) { ++Destroyed; }
        int Destroyed = 0;
    } closer;
    TForm* form = NewForm<TForm>();
    form->SetOnClose(MethodOf<&TCloser::OnClose>(&closer));
    form->SetOnDestroy(MethodOf<&TCloser::OnDestroy>(&closer));
    form->Show();
    // Taken while the form still exists, so the final count must be exactly one less.
    int forms = Screen->FormCount();
    // The close button of the window: WM_CLOSE, handled in the form's own message.
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    // SendMessageA returns once the message has been handled, so a zero here shows that the
    // release was put off. Freeing the form inside its own WM_CLOSE would destroy the object whose
    // method is still running.
    EXPECT_EQ(closer.Destroyed, 0);
    // The form frees itself while messages are processed, so this test must not delete it.
    EXPECT_TRUE(WaitUntil([&] { return closer.Destroyed == 1; }));
    EXPECT_EQ(Screen->FormCount(), forms - 1);
}

// OnCreate runs when the form's components exist; OnDestroy while the whole form still does.
class THostForm : public TForm {
    T_CLASS(THostForm, TForm)
public:
    explicit THostForm(TComponent* owner = nullptr) : TForm(owner) {
        // Only assigned here. FormCreate writes through Log, which is still null while this
        // constructor runs, so the event must not fire until the whole object is built.
        SetOnCreate(MethodOf<&THostForm::FormCreate>(this));
        SetOnDestroy(MethodOf<&THostForm::FormDestroy>(this));
        Button = new TProbe(this);
        Button->SetName("Button1");
        Button->SetParent(this);
    }
    // Its place in the log shows that OnDestroy ran before any destructor body of the form.
    ~THostForm() override { Log->push_back("~THostForm"); }
    void FormCreate(TObject*) { Log->push_back("create " + Button->Name()); }
    void FormDestroy(TObject*) {
        // Uses both the button's name and the form's class name, so it fails to log them properly
        // if parts of the form are already gone.
        Log->push_back("destroy " + Button->Name() + " " + std::string(ClassName()));
    }

    TProbe* Button = nullptr;
    std::vector<std::string>* Log = nullptr;
};

TEST(FormLifetime, OnCreateAfterTheComponentsOnDestroyBeforeAnyDestructor) {
    std::vector<std::string> log;
    struct TLogging : THostForm {
        // Runs after THostForm's constructor, and so sets Log only after the events are hooked up.
        // The struct has no T_CLASS, which is why the log names the class THostForm.
        explicit TLogging(std::vector<std::string>* l) { Log = l; }
    };
    THostForm* form = NewForm<TLogging>(&log);
    delete form;
    EXPECT_EQ(log, (std::vector<std::string>{"create Button1", "destroy Button1 THostForm", "~THostForm"}));
}

TEST(FormLifetime, ChildrenAndOwnedComponentsGoWithTheForm) {
    TForm* form = NewForm<TForm>();
    auto* owned = new TProbe(form);
    owned->SetParent(form);
    // Has no owner, so only the parent link can free it; the other probe is both owned and
    // parented.
    auto* unowned = new TProbe(nullptr); // freed as a child of the form
    unowned->SetParent(form);
    form->Show();
    // Saved first because the control cannot be asked after the delete; IsWindow needs only the
    // handle's value.
    HWND window = unowned->Handle();
    EXPECT_EQ(form->ControlCount(), 2);
    delete form;
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
