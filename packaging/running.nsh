; Whether Jorvane runs: its start-up mutex, or a window of its own (older versions only the
; windows). The installer and the uninstaller each insert a copy (the prefix is "" or "un.");
; tests/release builds a small installer around it whose look-up gives chosen answers.
;
; The includer defines RUNNING_MUTEX (running_names.cmake writes it from the program's source) and
; EXIT_RUNNING, and includes LogicLib.nsh. RunningMutexLookup leaves the mutex handle (0 when it did
; not open) in $0 and the error code of the attempt in $1; the includer may define its own before
; this file.

; The class of the windows of versions older than the mutex: a name of the past, which the program's
; present class does not change.
!ifndef WINDOW_CLASS
  !define WINDOW_CLASS "JvForm"
!endif

!ifmacrondef RunningMutexLookup
  !macro RunningMutexLookup
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
  !macroend
!endif

!macro RequireNotRunningFunction UN
  ; A running program keeps its file: ask to close it, or stop before anything has changed. Silent
  ; runs stop at once. A mutex that exists but may not be opened (ERROR_ACCESS_DENIED: the program
  ; runs under another account in this session, as when an administrator's other account elevates
  ; the setup) is as much a running program as one that opens.
  Function ${UN}RequireNotRunning
    ${Do}
      !insertmacro RunningMutexLookup
      ${If} $0 P= 0
      ${AndIf} $1 <> 5
        FindWindow $0 "${WINDOW_CLASS}"
        ${If} $0 P= 0
          Return
        ${EndIf}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Jorvane 正在运行。$\r$\n请先关闭 Jorvane，再点“重试”；点“取消”退出。" /SD IDCANCEL IDRETRY retry
      SetErrorLevel ${EXIT_RUNNING}
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
