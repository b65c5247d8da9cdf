; The installer's running check (packaging/running.nsh) in a small installer of its own, whose
; mutex look-up answers what its command line says instead of asking the system:
;   running_check.exe /S /HANDLE=0|1 /ERROR=CODE
; It ends with exit code 32 when the check finds Jorvane running, else 0. Wine grants any opening
; of a named mutex whatever its access list, so the look-up's ERROR_ACCESS_DENIED answer is given
; here; the real look-up is what the release installer runs.
Unicode true
RequestExecutionLevel user
SilentInstall silent
OutFile "${OUTFILE}"

!define RUNNING_MUTEX "Local\Jorvane.Running"
!define WINDOW_CLASS "JvForm"
!define EXIT_RUNNING 32

!include "LogicLib.nsh"
!include "FileFunc.nsh"

!macro RunningMutexLookup
  ${GetParameters} $2
  ${GetOptions} $2 "/HANDLE=" $0
  ${GetOptions} $2 "/ERROR=" $1
!macroend
!include "${RUNNING_CHECK}"
!insertmacro RequireNotRunningFunction ""

Section
  Call RequireNotRunning
  SetErrorLevel 0
SectionEnd
