; The installer's running check (packaging/running.nsh) in a small installer of its own, whose
; mutex look-up answers what its command line says instead of asking the system:
;   running_check.exe /S /HANDLE=0|1 /ERROR=CODE
; It ends with exit code 32 when the check finds Jorvane running, else 0. Wine grants any opening
; of a named mutex whatever its access list, so the look-up's ERROR_ACCESS_DENIED answer is given
; here. Made with -DREAL_LOOKUP, it asks the system as the release installer does, for the mutex
; alone (the windows of older versions are not looked for): so it finds the real program only by
; the name the installer takes from the program's source (RUNNING_NAMES, running_names.cmake).
Unicode true
RequestExecutionLevel user
SilentInstall silent
OutFile "${OUTFILE}"

!include "${RUNNING_NAMES}"
!define EXIT_RUNNING 32

!include "LogicLib.nsh"
!include "FileFunc.nsh"

!ifdef REAL_LOOKUP
  !define WINDOW_CLASS "JvNoSuchWindowClass"
!else
  !macro RunningMutexLookup
    ${GetParameters} $2
    ${GetOptions} $2 "/HANDLE=" $0
    ${GetOptions} $2 "/ERROR=" $1
  !macroend
!endif
!include "${RUNNING_CHECK}"
!insertmacro RequireNotRunningFunction ""

Section
  Call RequireNotRunning
  SetErrorLevel 0
SectionEnd
