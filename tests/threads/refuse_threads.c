/* Preloaded into a whole program, it stands for a system that gives no thread (a thread or
   memory limit reached): every request fails as pthread_create fails then. */
#include <errno.h>
#include <pthread.h>

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    (void)thread;
    (void)attr;
    (void)start;
    (void)arg;
    return EAGAIN;
}
