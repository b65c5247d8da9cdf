# Joins the members of a delay-import library, extracted into MEMBERS, into the one object OUTPUT
# with LINKER -r, in sorted order: the head member first, the symbols, the tail member last
# (DelayLoad.cmake runs it).
file(GLOB members LIST_DIRECTORIES false ${MEMBERS}/*.o)
list(SORT members)
execute_process(COMMAND ${LINKER} -r -o ${OUTPUT} ${members} COMMAND_ERROR_IS_FATAL ANY)
