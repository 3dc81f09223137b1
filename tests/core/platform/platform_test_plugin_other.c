/* Answers 7, which tells this plugin apart from the other. */
int orvando_test_answer(void) {
    return 7;
}
