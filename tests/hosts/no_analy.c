/* An analysis library without GetAnaly. */
int GetKanVer(void) {
    return 1;
}
